local bx, by, bz, bvx, bvy, bvz, bm = {}, {}, {}, {}, {}, {}, {}
local solar_mass = 4 * math.pi * math.pi
local days = 365.24
local function set_body(i, x, y, z, vx, vy, vz, m)
  bx[i] = x; by[i] = y; bz[i] = z; bvx[i] = vx; bvy[i] = vy; bvz[i] = vz; bm[i] = m
end
local function advance(dt)
  for i = 0, 4 do
    for j = i + 1, 4 do
      local dx, dy, dz = bx[i] - bx[j], by[i] - by[j], bz[i] - bz[j]
      local d2 = dx * dx + dy * dy + dz * dz
      local mag = dt / (d2 * math.sqrt(d2))
      bvx[i] = bvx[i] - dx * bm[j] * mag; bvy[i] = bvy[i] - dy * bm[j] * mag; bvz[i] = bvz[i] - dz * bm[j] * mag
      bvx[j] = bvx[j] + dx * bm[i] * mag; bvy[j] = bvy[j] + dy * bm[i] * mag; bvz[j] = bvz[j] + dz * bm[i] * mag
    end
  end
  for i = 0, 4 do
    bx[i] = bx[i] + dt * bvx[i]; by[i] = by[i] + dt * bvy[i]; bz[i] = bz[i] + dt * bvz[i]
  end
end
local function energy()
  local e = 0
  for i = 0, 4 do
    e = e + 0.5 * bm[i] * (bvx[i] * bvx[i] + bvy[i] * bvy[i] + bvz[i] * bvz[i])
    for j = i + 1, 4 do
      local dx, dy, dz = bx[i] - bx[j], by[i] - by[j], bz[i] - bz[j]
      e = e - bm[i] * bm[j] / math.sqrt(dx * dx + dy * dy + dz * dz)
    end
  end
  return e
end
set_body(0, 0, 0, 0, 0, 0, 0, solar_mass)
set_body(1, 4.84143144246472090, -1.16032004402742839, -0.103622044471123109,
  0.00166007664274403694 * days, 0.00769901118419740425 * days, -0.0000690460016972063023 * days,
  0.000954791938424326609 * solar_mass)
set_body(2, 8.34336671824457987, 4.12479856412430479, -0.403523417114321381,
  -0.00276742510726862411 * days, 0.00499852801234917238 * days, 0.0000230417297573763929 * days,
  0.000285885980666130812 * solar_mass)
set_body(3, 12.8943695621391310, -15.1111514016986312, -0.223307578892655734,
  0.00296460137564761618 * days, 0.00237847173959480950 * days, -0.0000296589568540237556 * days,
  0.0000436624404335156298 * solar_mass)
set_body(4, 15.3796971148509165, -25.9193146099879641, 0.179258772950371181,
  0.00268067772490389322 * days, 0.00162824170038242295 * days, -0.0000951592254519715870 * days,
  0.0000515138902046611451 * solar_mass)
local px, py, pz = 0, 0, 0
for i = 0, 4 do px = px + bvx[i] * bm[i]; py = py + bvy[i] * bm[i]; pz = pz + bvz[i] * bm[i] end
bvx[0] = -px / solar_mass; bvy[0] = -py / solar_mass; bvz[0] = -pz / solar_mass
local e = energy()
for r = 1, 450000 do advance(0.01) end
print(string.format("%.9f %.9f", e, energy()))
