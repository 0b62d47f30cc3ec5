#pragma once
// Frames compared with reference pictures in tests/draw/reference. Set
// QUILLON_UPDATE_REFERENCES=1 to write them anew (then look at each before
// committing).
#include <functional>
#include <string>

#include "data/BM32_Bitmap.h"

constexpr int REF_W = 96, REF_H = 72;

// Sets a REF_W x REF_H draw area cleared to a dark colour, runs draw, and
// compares what it drew.
void CheckScene(const std::string& name, const std::function<void()>& draw);
