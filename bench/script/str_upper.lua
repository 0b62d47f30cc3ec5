local parts = {}
for i = 1, 200 do parts[i] = "Mixed Case text, with Numbers 123 and signs! " end
local s = table.concat(parts)
local n = 0
for i = 0, 103999 do
  local t = s:upper()
  t = t:lower()
  n = n + t:byte(i % 9000 + 1)
end
print(n)
