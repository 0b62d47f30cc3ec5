local n = 0
local g = {}
for x = 0, 199 do g[x] = {} end
local function sum(x1, y1, x2, y2)
  local s = 0
  for x = x1, x2 do
    local col = g[x]
    for y = y1, y2 do s = s + col[y] end
  end
  return s
end
for r = 0, 659 do
  for x = 0, 199 do
    local col = g[x]
    for y = 0, 199 do col[y] = r end
  end
  for y = 0, 199 do for x = 0, 199 do g[x][y] = x + y + g[x][y] end end
  for x = 0, 199 do n = n + sum(x, 0, x, 199) end
  n = n + sum(0, 0, 199, 199)
end
print(n)
