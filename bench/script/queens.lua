local free_rows, free_maxs, free_mins, queen_rows
local function place_queen(c)
  for row = 0, 7 do
    if free_rows[row] and free_maxs[c + row] and free_mins[c - row + 7] then
      queen_rows[row] = c
      free_rows[row] = false; free_maxs[c + row] = false; free_mins[c - row + 7] = false
      if c == 7 then return true end
      if place_queen(c + 1) then return true end
      free_rows[row] = true; free_maxs[c + row] = true; free_mins[c - row + 7] = true
    end
  end
  return false
end
local ok = 0
for r = 1, 42000 do
  free_rows, free_maxs, free_mins, queen_rows = {}, {}, {}, {}
  for i = 0, 7 do free_rows[i] = true; queen_rows[i] = -1 end
  for i = 0, 15 do free_maxs[i] = true; free_mins[i] = true end
  if place_queen(0) then ok = ok + 1 end
end
print(ok)
