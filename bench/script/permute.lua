local count, v = 0, {}
local function permute(n)
  count = count + 1
  if n ~= 0 then
    permute(n - 1)
    for i = n - 1, 0, -1 do
      local t = v[n - 1]; v[n - 1] = v[i]; v[i] = t
      permute(n - 1)
      t = v[n - 1]; v[n - 1] = v[i]; v[i] = t
    end
  end
end
local total = 0
for r = 1, 2100 do
  count = 0
  for i = 0, 5 do v[i] = 0 end
  permute(6)
  total = total + count
end
print(total)
