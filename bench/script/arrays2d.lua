local g = {}
for i = 0, 299 do
  local row = {}
  g[i] = row
  for j = 0, 299 do row[j] = i + j end
end
local s = 0
for r = 1, 760 do
  local i = 0
  while i < 300 do
    local j = 0
    while j < 300 do s = s + g[i][j]; j = j + 1 end
    i = i + 1
  end
end
print(s)
