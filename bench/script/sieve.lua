local total = 0
for r = 1, 4500 do
  local flags = {}
  for i = 0, 4999 do flags[i] = true end
  local count = 0
  for i = 2, 5000 do
    if flags[i - 1] then
      count = count + 1
      local k = i + i
      while k <= 5000 do flags[k - 1] = false; k = k + i end
    end
  end
  total = total + count
end
print(total)
