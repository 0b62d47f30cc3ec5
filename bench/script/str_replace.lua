local parts = {}
for i = 1, 2000 do parts[i] = "the quick brown fox jumps over the lazy dog " end
local s = table.concat(parts)
local n = 0
for r = 0, 479 do
  local t = s:gsub("fox", "cat")
  t = t:gsub("the", "a")
  local _, count = t:gsub("a", "a")
  n = n + #t + count
end
print(n)
