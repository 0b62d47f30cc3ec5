#include "effects/Motion_Place.h"

#include <algorithm>
#include <cmath>

#include "script/Function_Random.h"
#include "world/Instance_Query.h"

namespace {
constexpr double kPi = 3.1415926535897932385;
constexpr int kDefaultSteps = 1000;
constexpr int kRandomTries = 100;
constexpr int kBounceTries = 35;

double Rad(double deg) { return deg * kPi / 180.0; }

int Steps(double maxdist) { return maxdist > 0 ? RoundEven(maxdist) : kDefaultSteps; }

// An integer in [0, n). An empty range (a box wider than the room) gives 0:
// the one place tried is then the left or top edge of the area.
int64_t RandomInRange(int64_t n) {
  return n > 0 ? RandomBelow(static_cast<uint32_t>(std::min<int64_t>(n, UINT32_MAX))) : 0;
}

double RandomCoordinate(int64_t low, int64_t high, double snap) {
  int64_t v = low + RandomInRange(high - low);
  int64_t s = RoundEven(snap);
  if (s > 0) v = s * static_cast<int64_t>(std::floor(double(v) / double(s)));
  return double(v);
}

bool Aligned(double v, double snap) { return !(snap > 0) || std::fabs(v - snap * std::nearbyint(v / snap)) < 0.001; }
double Snapped(double v, double snap) { return snap > 0 ? snap * std::nearbyint(v / snap) : v; }

// Moves by the offset, wrapped once into [-margin, size + margin].
double Wrapped(double v, double size, double margin) {
  if (v < -margin) v += size + 2 * margin;
  if (v > size + margin) v -= size + 2 * margin;
  return v;
}
}  // namespace

bool PlaceSnapped(const CInstance& self, double hsnap, double vsnap) {
  return Aligned(self.i_x, hsnap) && Aligned(self.i_y, vsnap);
}

void MoveSnap(CInstance& self, double hsnap, double vsnap) {
  self.SetPosition(Snapped(self.i_x, hsnap), Snapped(self.i_y, vsnap));
}

void MoveRandom(CInstance& self, double hsnap, double vsnap) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  // The area where the origin can go so that the box stays inside the room.
  int64_t a = 0, b = 0, w = room->r_room.r_width, h = room->r_room.r_height;
  if (self.HasBoxSprite()) {
    const RBox& box = self.i_bbox;
    a = RoundEven(self.i_x - box.left);
    b = RoundEven(self.i_y - box.top);
    w = RoundEven(self.i_x + w - box.right);
    h = RoundEven(self.i_y + h - box.bottom);
  }
  for (int k = 0; k < kRandomTries; ++k) {
    double x = RandomCoordinate(a, w, hsnap);
    double y = RandomCoordinate(b, h, vsnap);
    if (PlaceFree(self, x, y)) {
      self.SetPosition(x, y);
      return;
    }
  }
}

void MoveTowards(CInstance& self, double x, double y, double speed) {
  self.Sethspeed(x - self.i_x);
  self.Setvspeed(y - self.i_y);
  self.Setspeed(speed);
}

void MoveContact(CInstance& self, double dir, double maxdist, bool againstall) {
  const double dx = std::cos(Rad(dir)), dy = -std::sin(Rad(dir));
  if (!PlaceFreeOrEmpty(self, self.i_x, self.i_y, againstall)) return;
  for (int k = Steps(maxdist); k > 0; --k) {
    if (!PlaceFreeOrEmpty(self, self.i_x + dx, self.i_y + dy, againstall)) return;
    self.SetPosition(self.i_x + dx, self.i_y + dy);
  }
}

void MoveOutside(CInstance& self, double dir, double maxdist, bool againstall) {
  const double dx = std::cos(Rad(dir)), dy = -std::sin(Rad(dir));
  for (int k = Steps(maxdist); k > 0 && !PlaceFreeOrEmpty(self, self.i_x, self.i_y, againstall); --k)
    self.SetPosition(self.i_x + dx, self.i_y + dy);
}

namespace {
// Turns from the direction in steps of 10 degrees (negative: clockwise) until
// a step at the current speed would be free; every blocked try makes a bounce due.
double FirstFreeTurn(CInstance& self, double m, double turn, bool againstall, bool& due) {
  double d = m;
  for (int k = 1; k <= kBounceTries; ++k) {
    d = m + turn * k;
    double x = self.i_x + self.i_speed * std::cos(Rad(d)), y = self.i_y - self.i_speed * std::sin(Rad(d));
    if (PlaceFreeOrEmpty(self, x, y, againstall)) break;
    due = true;
  }
  return d;
}

// Reverses the speeds that would run into something at the next step.
void BounceStraight(CInstance& self, bool againstall) {
  const double x = self.i_x, y = self.i_y, hs = self.i_hspeed, vs = self.i_vspeed;
  const bool h = PlaceFreeOrEmpty(self, x + hs, y, againstall);
  const bool v = PlaceFreeOrEmpty(self, x, y + vs, againstall);
  const bool d = PlaceFreeOrEmpty(self, x + hs, y + vs, againstall);
  if ((!h && !v) || (h && v && !d)) {
    self.Sethspeed(-hs);
    self.Setvspeed(-vs);
  } else if (!h) {
    self.Sethspeed(-hs);
  } else if (!v) {
    self.Setvspeed(-vs);
  }
}
}  // namespace

void MoveBounce(CInstance& self, bool advanced, bool againstall) {
  bool due = false;
  if (!PlaceFreeOrEmpty(self, self.i_x, self.i_y, againstall)) {
    self.SetPosition(self.i_xprevious, self.i_yprevious);
    due = true;
  }
  if (!advanced) {
    BounceStraight(self, againstall);
    return;
  }
  // The free directions nearest to the motion on both sides; the new
  // direction mirrors the motion about the middle between them.
  const double m = 10 * std::nearbyint(self.i_direction / 10);
  const double o = FirstFreeTurn(self, m, -10, againstall, due);
  const double r = FirstFreeTurn(self, m, 10, againstall, due);
  if (due) self.Setdirection(o + r + 180 - m);
}

void MoveWrap(CInstance& self, bool hor, bool vert, double margin) {
  CLiveRoom* room = CurrentRoom();
  if (!room) return;
  const double w = room->r_room.r_width, h = room->r_room.r_height;
  if (hor) self.SetPosition(Wrapped(self.i_x, w, margin), self.i_y);
  if (vert) self.SetPosition(self.i_x, Wrapped(self.i_y, h, margin));
}
