local n = 0
for i = 0, 519999 do
  local s = ""
  for j = 0, 39 do s = s .. "ab" end
  n = n + #s
end
print(n)
