local seed = 0
local bx, by, bxv, byv = {}, {}, {}, {}
local function next_random()
  seed = ((seed * 1309) + 13849) & 65535
  return seed
end
local function ball_bounce(i)
  local bounced = false
  bx[i] = bx[i] + bxv[i]
  by[i] = by[i] + byv[i]
  if bx[i] > 500 then bx[i] = 500; bxv[i] = -math.abs(bxv[i]); bounced = true end
  if bx[i] < 0 then bx[i] = 0; bxv[i] = math.abs(bxv[i]); bounced = true end
  if by[i] > 500 then by[i] = 500; byv[i] = -math.abs(byv[i]); bounced = true end
  if by[i] < 0 then by[i] = 0; byv[i] = math.abs(byv[i]); bounced = true end
  return bounced
end
local total = 0
for r = 1, 2000 do
  seed = 74755
  for i = 0, 99 do
    bx[i] = next_random() % 500
    by[i] = next_random() % 500
    bxv[i] = (next_random() % 300) - 150
    byv[i] = (next_random() % 300) - 150
  end
  for n = 1, 50 do
    for i = 0, 99 do
      if ball_bounce(i) then total = total + 1 end
    end
  end
end
print(total)
