#include "effects/Particle_Form.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Texture.h"

namespace {

constexpr int N = kParticleShapeSize;
constexpr double kPi = M_PI;

struct RShapeSlot {
  std::vector<uint8_t> alpha;
  int tex = -1;
  unsigned name = 0;  // the GL name the texture had when made, to notice a reused id
};
std::array<RShapeSlot, kParticleShapes> g_shapes;
bool g_built = false;

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// A fixed pseudo-random value in [0, 1) for an integer lattice point. The
// shapes must look the same in every run, so this never touches the game's
// random generator.
double Hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / 16777216.0;
}

// Smooth value noise with a lattice of `cell` pixels.
double Noise(double x, double y, double cell) {
  x /= cell;
  y /= cell;
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  double fx = x - ix, fy = y - iy;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  double a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Edge of a straight-sided five-pointed star of outer radius R along the
// angle phi (radians) from the nearest point.
double StarEdge(double phi, double R, double inner) {
  phi = std::fabs(phi);
  double px = R, py = 0;
  double qx = inner * std::cos(kPi / 5), qy = inner * std::sin(kPi / 5);
  double ex = qx - px, ey = qy - py;
  double dx = std::cos(phi), dy = std::sin(phi);
  double denom = dx * ey - dy * ex;
  return (px * ey - py * ex) / denom;
}

// Distance from (x, y) to the segment from the centre along angle a, length len.
double ArmDistance(double x, double y, double a, double from, double len) {
  double ux = std::cos(a), uy = std::sin(a);
  double t = std::clamp(x * ux + y * uy, from, from + len);
  double ex = x - t * ux, ey = y - t * uy;
  return std::sqrt(ex * ex + ey * ey);
}

double SegmentDistance(double x, double y, double x1, double y1, double x2, double y2) {
  double vx = x2 - x1, vy = y2 - y1;
  double t = std::clamp(((x - x1) * vx + (y - y1) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  double ex = x - x1 - t * vx, ey = y - y1 - t * vy;
  return std::sqrt(ex * ex + ey * ey);
}

// Coverage in [0, 1] of the shape at (x, y), measured from the image centre.
double Shape(int shape, double x, double y) {
  const double r = std::sqrt(x * x + y * y);
  switch (shape) {
    case 0:  // pixel
      return std::fabs(x) < 1.5 && std::fabs(y) < 1.5 ? 1 : 0;
    case 1:  // disk
      return r <= 28 ? 1 : 0;
    case 2:  // square
      return std::fabs(x) <= 29 && std::fabs(y) <= 29 ? 1 : 0;
    case 3:  // line
      return std::fabs(x) <= 28 && std::fabs(y) <= 5 ? 1 : 0;
    case 4: {  // star, one point straight up
      double theta = std::atan2(-y, x) - kPi / 2;
      double sector = 2 * kPi / 5;
      double phi = std::remainder(theta, sector);
      double edge = StarEdge(phi, 27, 11);
      return Clamp01((edge - r) / 4 + 0.25);
    }
    case 5:  // circle
      return Clamp01(1 - std::fabs(r - 27) / 1.5);
    case 6:  // ring
      if (r > 27.5) return 0;
      if (r >= 24) return Clamp01(27.5 - r);
      return std::pow(Clamp01(1 - (24 - r) / 16), 2);
    case 7:  // sphere
      return Clamp01(1 - r / 30);
    case 8: {  // flare
      double core = Clamp01(1 - r / 5);
      double glow = std::pow(Clamp01(1 - r / 32), 2.5) * 0.8;
      return Clamp01(core + glow);
    }
    case 9: {  // spark
      double core = std::exp(-(r * r) / 12);
      double rays = 0;
      for (int k = 0; k < 4; ++k) {
        double a = k * kPi / 4;
        double len = k % 2 == 0 ? 30 : 18;
        double d = std::fabs(-x * std::sin(a) + y * std::cos(a));
        double along = std::fabs(x * std::cos(a) + y * std::sin(a));
        if (along < len) rays = std::max(rays, Clamp01(1 - d / 1.2) * (1 - along / len));
      }
      return Clamp01(core + rays);
    }
    case 10: {  // explosion
      double theta = std::atan2(y, x);
      double edge = 20 + 9 * Noise(std::cos(theta) * 12 + 50, std::sin(theta) * 12 + 50, 6);
      double body = Clamp01((edge - r) / 7);
      double grain = 0.6 + 0.4 * Noise(x + 64, y + 64, 5);
      return Clamp01(body * grain * 1.2);
    }
    case 11: {  // cloud
      double n = Noise(x + 100, y + 100, 9) * 0.65 + Noise(x + 300, y + 300, 4) * 0.35;
      double fall = Clamp01(1 - r / 31);
      return Clamp01((n - 0.35) * 2) * fall * 0.45;
    }
    case 12:  // smoke
      return std::pow(Clamp01(1 - r / 30), 1.4);
    case 13: {  // snow
      double d = 1e9;
      for (int k = 0; k < 6; ++k) {
        double a = k * kPi / 3;
        d = std::min(d, ArmDistance(x, y, a, 0, 28));
        for (double at : {13.0, 20.0}) {
          double bx = at * std::cos(a), by = at * std::sin(a);
          double blen = at < 15 ? 8 : 6;
          for (double side : {-1.0, 1.0}) {
            double b = a + side * kPi / 3;
            d = std::min(d, SegmentDistance(x, y, bx, by, bx + blen * std::cos(b), by + blen * std::sin(b)));
          }
        }
      }
      return r <= 6 || d <= 2 ? 1 : 0;
    }
    default: return 0;
  }
}

void Build(int shape, std::vector<uint8_t>& out) {
  out.assign(static_cast<size_t>(N) * N, 0);
  // 4 x 4 samples per pixel smooth the hard edges.
  constexpr int S = 4;
  for (int py = 0; py < N; ++py) {
    for (int px = 0; px < N; ++px) {
      double sum = 0;
      for (int sy = 0; sy < S; ++sy) {
        for (int sx = 0; sx < S; ++sx) {
          double x = px + (sx + 0.5) / S - N / 2.0;
          double y = py + (sy + 0.5) / S - N / 2.0;
          sum += Shape(shape, x, y);
        }
      }
      out[static_cast<size_t>(py) * N + px] = static_cast<uint8_t>(std::lround(Clamp01(sum / (S * S)) * 255));
    }
  }
}

}  // namespace

void ParticleShapesBuild() {
  if (g_built) return;
  g_built = true;
  for (int i = 0; i < kParticleShapes; ++i) Build(i, g_shapes[i].alpha);
}

const std::vector<uint8_t>& ParticleShapeAlpha(int shape) {
  static const std::vector<uint8_t> kNone;
  if (shape < 0 || shape >= kParticleShapes) return kNone;
  ParticleShapesBuild();
  return g_shapes[shape].alpha;
}

int ParticleShapeTexture(int shape) {
  if (shape < 0 || shape >= kParticleShapes || !Device().Exists()) return -1;
  ParticleShapesBuild();
  RShapeSlot& s = g_shapes[shape];
  if (s.tex >= 0 && s.name != 0 && TextureName(s.tex) == s.name) return s.tex;
  s.tex = TextureFromAlpha(N, N, s.alpha.data());
  s.name = TextureName(s.tex);
  return s.tex;
}
