local n = 0
for r = 0, 104 do
  local s = ""
  for i = 0, 19999 do s = s .. string.char(97 + i % 26) end
  local t = ""
  for i = 0, 1999 do t = "<" .. i .. ">" .. "-" end
  n = n + #s + #t
end
print(n)
