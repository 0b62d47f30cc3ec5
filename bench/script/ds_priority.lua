-- A binary min-heap of (priority, value) pairs.
local function push(h, pri, val)
  local k = #h + 1
  h[k] = {pri, val}
  while k > 1 do
    local parent = k // 2
    if h[parent][1] <= h[k][1] then break end
    h[parent], h[k] = h[k], h[parent]
    k = parent
  end
end
local function pop(h)
  local top, last = h[1], h[#h]
  h[#h] = nil
  local size = #h
  if size > 0 then
    h[1] = last
    local k = 1
    while true do
      local l, r, m = 2 * k, 2 * k + 1, k
      if l <= size and h[l][1] < h[m][1] then m = l end
      if r <= size and h[r][1] < h[m][1] then m = r end
      if m == k then break end
      h[m], h[k] = h[k], h[m]
      k = m
    end
  end
  return top[2]
end
local n, seed = 0, 74755
for r = 0, 349 do
  local h = {}
  for i = 0, 2999 do
    seed = ((seed * 1309) + 13849) & 65535
    push(h, seed, i)
    if i % 3 == 2 then n = n + pop(h) * (i % 5) end
  end
  local i = 0
  while #h > 0 do
    n = n + pop(h) * (i % 3)
    i = i + 1
  end
end
print(n)
