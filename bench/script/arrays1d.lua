local a = {}
for i = 0, 29999 do a[i] = i end
local s = 0
for r = 1, 2900 do
  local i = 0
  while i < 30000 do s = s + a[i]; i = i + 1 end
end
print(s)
