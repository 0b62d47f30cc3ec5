#pragma once
// One instance of an object: position, image, motion, alarms, path and time
// line state, flags and its own variables. The setters keep the derived values
// (speed with direction, hspeed with vspeed, the bounding box) consistent.
#include <array>
#include <cstdint>
#include <cstddef>
#include <string>

#include "script/Code_Instance.h"
#include "world/Instance_Index.h"

struct RBox {
  int left = -100000, top = -100000, right = -100000, bottom = -100000;
};

class CObject;

class CInstance : public CInstanceCore {
 public:
  static constexpr int kAlarms = 12;

  int32_t i_spriteindex = -1;
  double i_imageindex = 0;
  double i_imagespeed = 1;
  double i_imagescalex = 1, i_imagescaley = 1;
  double i_imageangle = 0;
  double i_imagealpha = 1;
  int32_t i_imageblend = 16777215;
  int32_t i_maskindex = -1;
  double i_depth = 0;
  double i_x = 0, i_y = 0;
  double i_xstart = 0, i_ystart = 0;
  double i_xprevious = 0, i_yprevious = 0;
  double i_direction = 0;
  double i_speed = 0;
  double i_friction = 0;
  double i_gravitydir = 270;
  double i_gravity = 0;
  double i_hspeed = 0, i_vspeed = 0;
  RBox i_bbox;
  const CObject* i_object = nullptr;
  std::array<int32_t, kAlarms> i_timer{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // Small fields side by side: every instance pays for the gaps between them.
  int32_t i_pathindex = -1;
  int32_t i_pathend = 0;
  int32_t i_timelineindex = -1;
  bool i_visible = true;
  bool i_solid = false;
  bool i_persistent = false;
  bool i_deactivated = false;
  bool i_timelinerunning = false;
  bool i_timelineloop = false;
  double i_pathposition = 0, i_pathpositionprevious = 0;
  double i_pathspeed = 0, i_pathscale = 1, i_pathorientation = 0;
  double i_pathxstart = 0, i_pathystart = 0;
  double i_timelineposition = 0;
  double i_timelinespeed = 1;
  std::u16string i_initcode;
  RIndexLink i_indexlink;  // where the room's spatial index keeps this instance; never copied

  CInstance() = default;
  // A new instance of an object at a place, with the object's defaults.
  void Create(int32_t id, int32_t object, double x, double y);
  // Copies everything a carried or changed instance keeps (the id too).
  void Assign(const CInstance& source);

  // ---- setters that keep derived values ----
  void Setspriteindex(int32_t s);
  void Setmaskindex(int32_t m);
  void Setobjectindex(int32_t o);
  void Setimagescalex(double v);
  void Setimagescaley(double v);
  void Setimageangle(double v);
  void Setdirection(double d);
  void Setspeed(double s);
  void Sethspeed(double h);
  void Setvspeed(double v);
  void Setpathposition(double p);
  void Setpathpositionprevious(double p);
  void SetPosition(double x, double y);
  int32_t GetAlarm(int index) const { return index >= 0 && index < kAlarms ? i_timer[index] : -1; }
  void SetAlarm(int index, int32_t value) {
    if (index >= 0 && index < kAlarms) i_timer[index] = value;
  }
  int Getimagenumber() const;

  // ---- saved games ----
  // The snapshot keeps the bounding box as it was; the object reference is
  // restored from the object index.
  void SaveToStream(CStream& stream) const;
  void LoadFromStream(CStream& stream);
  // The fewest bytes a snapshot can take (an empty text and a skipped variable list).
  static constexpr size_t kSnapshotMinBytes = 364;

  // ---- motion ----
  void AddTo_Speed(double amount, double direction);
  void Adapt_Speed();
  // The path hook of the motion phase; true when the end of the path was reached.
  bool Adapt_Path();

  void ComputeBoundingBox();
  // The sprite whose masks are used: the mask when set, else the sprite.
  int32_t MaskSprite() const { return i_maskindex >= 0 ? i_maskindex : i_spriteindex; }
  bool HasBoxSprite() const;

  // ---- collision tests ----
  bool Collision_Point(bool precise, double x, double y) const;
  bool Collision_Rectangle(bool precise, double x1, double y1, double x2, double y2) const;
  bool Collision_Ellipse(bool precise, double x1, double y1, double x2, double y2) const;
  bool Collision_Line(bool precise, double x1, double y1, double x2, double y2) const;
  bool Collision_Instance(const CInstance& other, bool precise) const;

 private:
  void DeriveSpeedDirection();
  void DeriveHVSpeed();
};

int RoundEvenFar(double v);
// Rounds to the nearest integer, halves to even. Adding and taking away
// 1.5 * 2^52 leaves no fraction bits, so the addition itself rounds, halves to
// even (the default rounding, which nothing here changes), without a library call.
inline int RoundEven(double v) {
  if (v > -1e9 && v < 1e9) return static_cast<int>((v + 6755399441055744.0) - 6755399441055744.0);
  return RoundEvenFar(v);
}
