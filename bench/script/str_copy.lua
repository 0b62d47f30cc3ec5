local parts = {}
for i = 0, 999 do parts[#parts + 1] = string.char(65 + i % 26) end
local s = table.concat(parts)
local n = 0
for i = 0, 10999999 do
  local from = i % 990 + 1
  local piece = s:sub(from, from + 9)
  n = n + #piece + piece:byte(5)
end
print(n)
