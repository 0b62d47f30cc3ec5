local size = 1100
local sum, byteacc, bitnum = 0, 0, 0
local y = 0
while y < size do
  local ci = (2.0 * y / size) - 1.0
  local x = 0
  while x < size do
    local zrzr, zi, zizi, zr = 0.0, 0.0, 0.0, 0.0
    local cr = (2.0 * x / size) - 1.5
    local z, notdone, escape = 0, true, 0
    while notdone and z < 50 do
      zr = zrzr - zizi + cr
      zi = 2.0 * zr * zi + ci
      zrzr = zr * zr
      zizi = zi * zi
      if zrzr + zizi > 4.0 then notdone = false; escape = 1 end
      z = z + 1
    end
    byteacc = (byteacc << 1) + escape
    bitnum = bitnum + 1
    if bitnum == 8 then
      sum = sum ~ byteacc; byteacc = 0; bitnum = 0
    elseif x == size - 1 then
      byteacc = byteacc << (8 - bitnum)
      sum = sum ~ byteacc; byteacc = 0; bitnum = 0
    end
    x = x + 1
  end
  y = y + 1
end
print(sum)
