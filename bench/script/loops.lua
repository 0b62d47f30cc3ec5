local s = 0.0
for r = 1, 15 do
  s = 0.0
  local i = 0.0
  while i < 2000 do
    local j = 0.0
    while j < 3000 do
      s = s + i * j * 0.5
      j = j + 1
    end
    i = i + 1
  end
end
print(s)
