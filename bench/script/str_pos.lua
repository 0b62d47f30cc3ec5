local parts = {}
for i = 0, 199 do parts[#parts + 1] = "item" .. i .. ";" end
local s = table.concat(parts)
local words = {"item17;", "item199;", "none", "m5;", ";item100"}
local n = 0
for i = 0, 2499999 do
  n = n + (s:find(words[i % 5 + 1], 1, true) or 0)
end
print(n)
