#pragma once
// The 14 built-in particle shapes: white 64 x 64 images with the origin in
// the middle, whose alpha channel is a grey picture drawn here. The pictures
// are made once, when the first particle system is created; their textures
// when they are first drawn (and again if the texture table was emptied).
#include <cstdint>
#include <vector>

constexpr int kParticleShapes = 14;
constexpr int kParticleShapeSize = 64;

void ParticleShapesBuild();
// The alpha bytes of a shape, rows from the top; empty outside 0 ... 13.
const std::vector<uint8_t>& ParticleShapeAlpha(int shape);
// The texture of a shape, or -1 outside 0 ... 13 or without a device.
int ParticleShapeTexture(int shape);
