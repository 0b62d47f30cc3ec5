-- love bench/love/particles N
-- The particle scene of bench/particles in one LÖVE ParticleSystem: about N live
-- particles from one emitter over a 100 x 100 area at the window's centre, each
-- living 100 steps of 1/60 s with a colour over its life (yellow to red, alpha 1
-- to 0.3), pulled towards the centre (LÖVE's radial acceleration plays the
-- attractor). A white disc of radius 28 in a 64 x 64 image drawn at a tenth of
-- its size, as our disk shape. Prints the number of live particles, then the
-- mean frame time in milliseconds over 300 frames after 120 frames that fill it.
local W, H = 640, 480
local STEP = 1 / 60

function love.run()
  local args = love.arg.parseGameArguments(arg)
  local n = tonumber(args[1]) or 10000

  local data = love.image.newImageData(64, 64)
  data:mapPixel(function(x, y)
    local dx, dy = x + 0.5 - 32, y + 0.5 - 32
    local a = (dx * dx + dy * dy <= 28 * 28) and 1 or 0
    return 1, 1, 1, a
  end)
  local image = love.graphics.newImage(data)
  image:setFilter("linear", "linear")

  local ps = love.graphics.newParticleSystem(image, math.floor(n * 1.1) + 100)
  ps:setPosition(W / 2, H / 2)
  ps:setEmissionArea("uniform", 50, 50)
  ps:setEmissionRate(n / 100 / STEP)
  ps:setParticleLifetime(100 * STEP)
  ps:setSpeed(1 / STEP, 2 / STEP)
  ps:setDirection(0)
  ps:setSpread(2 * math.pi)
  ps:setRadialAcceleration(-0.05 / (STEP * STEP))
  ps:setSizes(0.1)
  ps:setColors(1, 1, 0, 1, 1, 0, 0, 0.3)
  ps:start()

  local function frame()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return end
    end
    ps:update(STEP)
    love.graphics.origin()
    love.graphics.clear(0, 0, 0)
    love.graphics.draw(ps)
    love.graphics.present()
  end

  for _ = 1, 120 do frame() end
  local start = love.timer.getTime()
  for _ = 1, 300 do frame() end
  print(ps:getCount())
  print(string.format("%.3f", (love.timer.getTime() - start) * 1000 / 300))
  return function() return 0 end
end
