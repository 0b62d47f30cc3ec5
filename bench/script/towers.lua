local piles, h, moves = {}, {}, 0
local function push_disk(size, pile)
  local top = h[pile]
  if top > 0 and size >= piles[pile][top - 1] then error("Cannot put a big disk on a smaller one") end
  piles[pile][top] = size
  h[pile] = top + 1
end
local function pop_disk(pile)
  local top = h[pile] - 1
  if top < 0 then error("Attempting to remove a disk from an empty pile") end
  h[pile] = top
  return piles[pile][top]
end
local function move_disks(disks, from, to)
  if disks == 1 then
    push_disk(pop_disk(from), to)
    moves = moves + 1
  else
    local other = 3 - from - to
    move_disks(disks - 1, from, other)
    push_disk(pop_disk(from), to)
    moves = moves + 1
    move_disks(disks - 1, other, to)
  end
end
local total = 0
for r = 1, 460 do
  piles = {[0] = {}, [1] = {}, [2] = {}}
  h = {[0] = 0, [1] = 0, [2] = 0}
  for i = 13, 0, -1 do push_disk(i, 0) end
  moves = 0
  move_disks(14, 0, 1)
  total = total + moves
end
print(total)
