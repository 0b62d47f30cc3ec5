local function find_index(t, v)
  for i = 1, #t do if t[i] == v then return i - 1 end end
  return -1
end
local n, seed = 0, 74755
for r = 0, 299 do
  local l = {}
  for i = 0, 2999 do
    seed = ((seed * 1309) + 13849) & 65535
    l[#l + 1] = seed
  end
  for i = 0, 299 do n = n + find_index(l, l[i * 7 + 1]) end
  table.sort(l)
  n = n + l[1501] + #l
end
print(n)
