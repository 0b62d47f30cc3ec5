local n = 0
for r = 0, 143 do
  local m = {}
  for i = 0, 4999 do m["key" .. i] = i end
  for i = 0, 19999 do
    n = n + m["key" .. (i % 5000)]
    if m["nokey" .. i] ~= nil then n = n + 1 end
  end
  for i = 0, 4999, 2 do m["key" .. i] = 1 end
  for i = 0, 4999 do n = n + m["key" .. i] end
end
print(n)
