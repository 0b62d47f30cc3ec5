local seed, count = 0, 0
local function next_random()
  seed = ((seed * 1309) + 13849) & 65535
  return seed
end
local function build_tree(depth)
  count = count + 1
  local list = {}
  if depth == 1 then
    local n = next_random() % 10 + 1
    for i = 1, n do list[#list + 1] = 0 end
  else
    for i = 1, 4 do list[#list + 1] = build_tree(depth - 1) end
  end
  return list
end
local total = 0
for r = 1, 360 do
  seed = 74755
  count = 0
  local tree = build_tree(7)
  total = total + count
end
print(total)
