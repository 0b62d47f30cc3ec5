/*
 * Keeps a path's waypoints and the route derived from them. Every edit calls PathRebuild, which
 * regenerates i_intpoints (straight copies or a subdivided smooth curve) and their running
 * lengths. GetPosition maps a fraction of the total length onto that route by linear
 * interpolation, and DrawStrips samples it for drawing. The transformations move waypoints about
 * the centre of their bounding box. i_intpoints and i_length match the waypoints only after a
 * rebuild, so changing i_points without one leaves them stale.
 */
#include "world/Path_Class.h"

#include <algorithm>
#include <cmath>


namespace {
constexpr int32_t kPathVersion = 530;
constexpr double kPi = 3.1415926535897932385;
// A strip of the path drawing ends after this many segments; the next starts
// at its last vertex.
constexpr int kStripSegments = 500;
// Drawing a path of absurd length would never finish; one vertex per 4
// pixels up to this many is plenty for any room.
constexpr double kMaxDrawSegments = 1000000;

RIntPoint Mid(const RIntPoint& a, const RIntPoint& b) {
  // Position and speed are averaged; l stays 0 until PathComputeLength fills it.
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2, 0};
}

RIntPoint FromWay(const RWayPoint& p) { return {p.x, p.y, p.speed, 0}; }

double SquaredDistance(const RIntPoint& a, const RIntPoint& b) {
  // Squared, so callers compare with 16 to mean 4 pixels.
  return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
}
}  // namespace

void CPath::Clear() {
  i_points.clear();
  i_intpoints.clear();
  i_length = 0;
}

void CPath::Assign(const CPath& other) {
  if (this == &other) return;
  i_kind = other.i_kind;
  i_closed = other.i_closed;
  i_precision = other.i_precision;
  i_points = other.i_points;
  // Only the settings and waypoints are copied; the route is rebuilt, not copied.
  PathRebuild();
}

bool CPath::LoadFromStream(CStream& str) {
  *this = CPath();
  if (str.ReadInteger() != kPathVersion) return false;
  i_kind = str.ReadInteger();
  i_closed = str.ReadBoolean();
  i_precision = str.ReadInteger();
  int count = str.ReadCount(24);
  i_points.resize(count);
  for (RWayPoint& p : i_points) {
    p.x = str.ReadReal();
    p.y = str.ReadReal();
    p.speed = str.ReadReal();
  }
  // The route is not stored, so it is rebuilt from the loaded waypoints.
  PathRebuild();
  return true;
}

void CPath::SaveToStream(CStream& str) const {
  str.WriteInteger(kPathVersion);
  str.WriteInteger(i_kind);
  str.WriteBoolean(i_closed);
  str.WriteInteger(i_precision);
  str.WriteInteger(Count());
  for (const RWayPoint& p : i_points) {
    str.WriteReal(p.x);
    str.WriteReal(p.y);
    str.WriteReal(p.speed);
  }
}

// ---- editing ----

int CPath::AddPoint(double x, double y, double speed) {
  InsertPoint(Count(), x, y, speed);
  // Returns the index of the new point, the last one.
  return Count() - 1;
}

void CPath::InsertPoint(int index, double x, double y, double speed) {
  // index == Count() is allowed and appends; any other out-of-range index is ignored.
  if (index < 0 || index > Count()) return;
  i_points.insert(i_points.begin() + index, RWayPoint{x, y, speed});
  PathRebuild();
}

void CPath::ChangePoint(int index, double x, double y, double speed) {
  if (index < 0 || index >= Count()) return;
  i_points[index] = RWayPoint{x, y, speed};
  PathRebuild();
}

void CPath::DeletePoint(int index) {
  if (index < 0 || index >= Count()) return;
  i_points.erase(i_points.begin() + index);
  PathRebuild();
}

RWayPoint CPath::PathGetPoint(int index) const {
  // Out-of-range indices get a default point at (0, 0) with speed 1.
  if (index < 0 || index >= Count()) return RWayPoint{0, 0, 1};
  return i_points[index];
}

void CPath::PathSetKind(int kind) {
  // Only 0 and 1 are kept (1 builds the smooth route); anything else becomes 0.
  i_kind = (kind < 0 || kind > 1) ? 0 : kind;
  PathRebuild();
}

void CPath::PathSetClosed(bool closed) {
  i_closed = closed;
  PathRebuild();
}

void CPath::PathSetPrecision(int precision) {
  i_precision = std::clamp(precision, 0, kMaxPrecision);
  PathRebuild();
}

// ---- transformations ----

std::pair<double, double> CPath::Center() const {
  // On an empty path the bounds stay at ±1e8, so the centre is (0, 0).
  double minx = 100000000, miny = 100000000, maxx = -100000000, maxy = -100000000;
  for (const RWayPoint& p : i_points) {
    minx = std::min(minx, p.x);
    maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
  }
  return {(minx + maxx) / 2, (miny + maxy) / 2};
}

// Applies offset(ox, oy) to every point's offset from the centre, which is
// taken once before any point moves.
template <class F>
void CPath::TransformAboutCenter(F offset) {
  auto [cx, cy] = Center();
  for (RWayPoint& p : i_points) {
    double ox = p.x - cx, oy = p.y - cy;
    offset(ox, oy);
    p.x = cx + ox;
    p.y = cy + oy;
  }
  PathRebuild();
}

void CPath::Reverse() {
  // With fewer than 2 points, reversing changes nothing.
  if (Count() < 2) return;
  std::reverse(i_points.begin(), i_points.end());
  PathRebuild();
}

void CPath::Mirror() {
  TransformAboutCenter([](double& ox, double&) { ox = -ox; });
}

void CPath::Flip() {
  TransformAboutCenter([](double&, double& oy) { oy = -oy; });
}

void CPath::Rotate(double angle) {
  double a = angle * kPi / 180, c = std::cos(a), s = std::sin(a);
  TransformAboutCenter([c, s](double& ox, double& oy) {
    // Example at 90 degrees: c = 0 and s = 1, so offset (1, 0) becomes (0, -1).
    double nx = c * ox + s * oy, ny = c * oy - s * ox;
    ox = nx;
    oy = ny;
  });
}

void CPath::Scale(double xscale, double yscale) {
  TransformAboutCenter([xscale, yscale](double& ox, double& oy) {
    ox *= xscale;
    oy *= yscale;
  });
}

void CPath::Shift(double dx, double dy) {
  // A shift needs no centre, so it moves the points directly.
  for (RWayPoint& p : i_points) {
    p.x += dx;
    p.y += dy;
  }
  PathRebuild();
}

void CPath::Append(const CPath* other) {
  if (!other || other->Count() == 0) return;
  // Copied first: appending a path to itself doubles it.
  std::vector<RWayPoint> added = other->i_points;
  i_points.insert(i_points.end(), added.begin(), added.end());
  PathRebuild();
}

// ---- the route ----

void CPath::PathRebuild() {
  if (i_kind == 1)
    PathBuildSmooth();
  else
    PathBuildStraight();
  PathComputeLength();
}

void CPath::PathAddIntPoint(double x, double y, double speed) { i_intpoints.push_back(RIntPoint{x, y, speed, 0}); }

void CPath::PathBuildStraight() {
  i_intpoints.clear();
  for (const RWayPoint& p : i_points) PathAddIntPoint(p.x, p.y, p.speed);
  // A closed straight path repeats its first waypoint at the end so the route returns to the
  // start.
  if (i_closed && !i_points.empty()) PathAddIntPoint(i_points[0].x, i_points[0].y, i_points[0].speed);
}

void CPath::PathBuildSmooth() {
  i_intpoints.clear();
  const int n = Count();
  if (n < 1) return;
  // A stored precision is not clamped; beyond the editable range the curve
  // would not get visibly smoother, only grow without bound.
  const int depth = std::clamp(i_precision, 0, kMaxPrecision);
  // i % n wraps indices, so a closed path takes corners across the join; open paths never wrap,
  // because rounds stops at n - 2.
  auto P = [&](int i) { return FromWay(i_points[i % n]); };
  if (!i_closed) PathAddIntPoint(i_points[0].x, i_points[0].y, i_points[0].speed);
  // Open paths curve at each interior waypoint: 3 points give one round, centred on point 1. With
  // 1 or 2 points there are no rounds, only the end points.
  const int rounds = i_closed ? n : n - 2;
  for (int i = 0; i < rounds; ++i) {
    RIntPoint b = P(i + 1);
    // Each corner runs from the middle of the incoming edge through waypoint b to the middle of
    // the outgoing edge.
    PathSubdivide(depth, Mid(P(i), b), b, Mid(b, P(i + 2)));
  }
  if (!i_closed) {
    // An open route keeps its exact end waypoints. A single-point path gets that point twice.
    PathAddIntPoint(i_points[n - 1].x, i_points[n - 1].y, i_points[n - 1].speed);
  } else if (!i_intpoints.empty()) {
    // With precision 0 no corner adds points, so a closed smooth path is left with no route at
    // all.
    RIntPoint first = i_intpoints[0];
    PathAddIntPoint(first.x, first.y, first.speed);
  }
}

void CPath::PathSubdivide(int depth, const RIntPoint& a, const RIntPoint& b, const RIntPoint& c) {
  if (depth <= 0) return;
  // m is the curve's midpoint at t = 1/2, (a + 2b + c) / 4.
  RIntPoint m{(a.x + 2 * b.x + c.x) / 4, (a.y + 2 * b.y + c.y) / 4, (a.speed + 2 * b.speed + c.speed) / 4, 0};
  // Each half recurses until depth runs out or its control leg is 4 pixels or shorter; the left
  // half goes first, so points come out in order along the curve.
  if (SquaredDistance(a, b) > 16) PathSubdivide(depth - 1, a, Mid(a, b), m);
  PathAddIntPoint(m.x, m.y, m.speed);
  if (SquaredDistance(b, c) > 16) PathSubdivide(depth - 1, m, Mid(b, c), c);
}

void CPath::PathComputeLength() {
  i_length = 0;
  if (i_intpoints.empty()) return;
  // l is the distance along the route from the first point; the last point's l equals i_length.
  i_intpoints[0].l = 0;
  for (size_t i = 1; i < i_intpoints.size(); ++i) {
    const RIntPoint& prev = i_intpoints[i - 1];
    RIntPoint& p = i_intpoints[i];
    i_length += std::hypot(p.x - prev.x, p.y - prev.y);
    p.l = i_length;
  }
}

RPathPosition CPath::GetPosition(double f) const {
  RPathPosition result;
  const int n = IntCount();
  if (n == 0) return result;
  auto at = [&](int i) { return RPathPosition{i_intpoints[i].x, i_intpoints[i].y, i_intpoints[i].speed}; };
  // NaN is checked explicitly because it passes every comparison as false and would skip both
  // range checks.
  if (n == 1 || i_length == 0 || f <= 0 || std::isnan(f)) return at(0);
  if (f >= 1) return at(n - 1);
  double d = i_length * f;
  int i = 0;
  while (i < n - 2 && d >= i_intpoints[i + 1].l) ++i;
  const RIntPoint& p = i_intpoints[i];
  const RIntPoint& q = i_intpoints[i + 1];
  d -= p.l;
  double s = q.l - p.l;
  // A zero-length segment, from repeated points, returns its start instead of dividing by zero.
  if (s == 0) return at(i);
  double t = d / s;
  return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.speed + (q.speed - p.speed) * t};
}

// ---- drawing ----

std::vector<TPathStrip> CPath::DrawStrips(double x, double y, bool absolute) const {
  std::vector<TPathStrip> strips;
  // One vertex per 4 pixels of length: a length of 10 gives 2.5, which becomes 2 segments.
  double segments = std::nearbyint(i_length / 4);  // halves to even, as everywhere
  // The negated test also rejects NaN lengths, as well as zero segments.
  if (!(segments >= 1)) return strips;
  const int n = static_cast<int>(std::min(segments, kMaxDrawSegments));
  double dx = 0, dy = 0;
  if (!absolute) {
    // A relative drawing shifts the whole path so its start lands on (x, y).
    RPathPosition start = GetPosition(0);
    dx = x - start.x;
    dy = y - start.y;
  }
  strips.emplace_back();
  for (int k = 0; k <= n; ++k) {
    RPathPosition p = GetPosition(static_cast<double>(k) / n);
    strips.back().emplace_back(p.x + dx, p.y + dy);
    // Every kStripSegments vertices a new strip starts with a copy of the current vertex, so the
    // strips join; k < n avoids a trailing one-point strip. With n = 1000, the strips cover
    // vertices 0..500 and 500..1000.
    if (k > 0 && k % kStripSegments == 0 && k < n) strips.push_back(TPathStrip{strips.back().back()});
  }
  return strips;
}
