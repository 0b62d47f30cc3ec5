-- love bench/love/sprites N PICTURE
-- N sprites moving with gravity and bouncing off the window's edges, each a plain
-- table drawn with love.graphics.draw; prints the mean frame time in milliseconds
-- over 300 frames after 20 warm-up frames. The same scene as bench/sprites.
local W, H, SW, SH = 640, 480, 26, 37

function love.run()
  local args = love.arg.parseGameArguments(arg)
  local n = tonumber(args[1]) or 1000
  local file = assert(io.open(args[2], "rb"))
  local bytes = file:read("*a")
  file:close()
  local image = love.graphics.newImage(love.filesystem.newFileData(bytes, "hero.png"))

  local sprites = {}
  for i = 0, n - 1 do
    sprites[i + 1] = {x = (i * 37) % (W - SW), y = (i * 91) % (H - SH), hs = (i % 7) - 3, vs = (i % 5) - 2}
  end

  local function frame()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return end
    end
    for i = 1, n do
      local s = sprites[i]
      s.vs = s.vs + 0.3
      s.x = s.x + s.hs
      s.y = s.y + s.vs
      if s.x < 0 or s.x > W - SW then s.hs = -s.hs end
      if (s.y > H - SH and s.vs > 0) or (s.y < 0 and s.vs < 0) then s.vs = -s.vs end
    end
    love.graphics.origin()
    love.graphics.clear(0.75, 0.75, 0.75)
    for i = 1, n do
      local s = sprites[i]
      love.graphics.draw(image, s.x, s.y)
    end
    love.graphics.present()
  end

  for _ = 1, 20 do frame() end
  local start = love.timer.getTime()
  for _ = 1, 300 do frame() end
  print(string.format("%.3f", (love.timer.getTime() - start) * 1000 / 300))
  return function() return 0 end
end
