#pragma once
// A path: control points that instances can follow, straight or smooth, open
// or closed. Every question about a place on the path is answered from the
// interpolated points, which are rebuilt whenever the control points or the
// path's settings change.
#include <utility>
#include <vector>

#include "data/Data_Stream.h"

struct RWayPoint {
  double x = 0, y = 0;
  double speed = 100;  // percent of the instance's path speed
  bool operator==(const RWayPoint&) const = default;
};

// One interpolated point with its distance along the route from the first.
struct RIntPoint {
  double x = 0, y = 0;
  double speed = 100;
  double l = 0;
};

// A place on the route.
struct RPathPosition {
  double x = 0, y = 0;
  double speed = 100;
};

// Vertices of the line strips that draw a path.
using TPathStrip = std::vector<std::pair<double, double>>;

class CPath {
 public:
  static constexpr int kMaxPrecision = 8;

  // Control points. Code that writes them directly calls PathRebuild after.
  std::vector<RWayPoint> i_points;
  int i_kind = 0;  // 0 straight, 1 smooth
  bool i_closed = true;
  int i_precision = 4;
  std::vector<RIntPoint> i_intpoints;
  double i_length = 0;

  int Count() const { return static_cast<int>(i_points.size()); }
  int IntCount() const { return static_cast<int>(i_intpoints.size()); }

  // No points and no route; kind, closed flag and precision stay.
  void Clear();
  void Assign(const CPath& other);
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;

  int AddPoint(double x, double y, double speed);
  void InsertPoint(int index, double x, double y, double speed);
  void ChangePoint(int index, double x, double y, double speed);
  void DeletePoint(int index);
  // The control point, or (0, 0) with speed 1 outside the point list.
  RWayPoint PathGetPoint(int index) const;

  void PathSetKind(int kind);
  void PathSetClosed(bool closed);
  void PathSetPrecision(int precision);

  RPathPosition GetPosition(double fraction) const;
  double XPosition(double fraction) const { return GetPosition(fraction).x; }
  double YPosition(double fraction) const { return GetPosition(fraction).y; }
  double Speed(double fraction) const { return GetPosition(fraction).speed; }

  // Middle of the control points' bounding box.
  std::pair<double, double> Center() const;
  void Reverse();
  void Mirror();
  void Flip();
  void Rotate(double angle);
  void Scale(double xscale, double yscale);
  void Shift(double dx, double dy);
  void Append(const CPath* other);

  // The line strips that draw the path, in room coordinates.
  std::vector<TPathStrip> DrawStrips(double x, double y, bool absolute) const;

  void PathRebuild();

 private:
  void PathBuildStraight();
  void PathBuildSmooth();
  void PathSubdivide(int depth, const RIntPoint& a, const RIntPoint& b, const RIntPoint& c);
  void PathComputeLength();
  void PathAddIntPoint(double x, double y, double speed);
  template <class F>
  void TransformAboutCenter(F offset);
};
