// Score, lives and health: setting, asking, drawing, the caption and the
// highscore table.
#include <algorithm>

#include "graphics/Graphics_Draw.h"
#include "graphics/Sprite_Class.h"
#include "graphics/Sprite_Main.h"
#include "world/Event_Perform.h"
#include "world/Instance_Class.h"
#include "world/Room_Main.h"
#include "world/actions/Action_Common.h"
#include "world/actions/Action_Handlers.h"

using namespace actions;

namespace {
constexpr int32_t kEventOther = 7, kNoMoreLives = 6, kNoMoreHealth = 9;
constexpr int32_t kMostLifeImages = 10000;

// Text at a place, relative to self when the call is.
void DrawAt(CInstance* self, CInstance* other, double x, double y, const std::u16string& text) {
  RelPoint(self, x, y);
  CallNamed("draw_text", self, other, {x, y, text});
}

// The colour codes of the health bar: back colour 2 to 16 and bar colour 3 to
// 17 index this list from its start.
constexpr int kHealthColours[] = {8421504, 12632256, 16777215, 128,     32768,    32896,    8388608, 8388736,
                                  8421376, 255,      65280,    65535,   16711680, 16711935, 16776960};
constexpr int kHealthColourCount = sizeof kHealthColours / sizeof kHealthColours[0];
int HealthColour(int32_t code, int32_t first) {
  int32_t k = code - first;
  return k >= 0 && k < kHealthColourCount ? kHealthColours[k] : 0;
}
}  // namespace

QL_ACTION(set_score) { RunState().score = RoundEven(RelValue(RunState().score, Int(a[0]))); }
QL_ACTION(if_score) { r.SetReal(Compare(RunState().score, Real(a[0]), Int(a[1])) ? 1 : 0); }
QL_ACTION(draw_score) { DrawAt(self, other, Real(a[0]), Real(a[1]), Text(a[2]) + NumberText(RunState().score)); }

QL_ACTION(highscore_show) {
  Dialog("highscore_show_ext", self, other,
            {double(RunState().score), double(Int(a[0])), Flag(a[1]) ? 1.0 : 0.0, double(Int(a[2])),
             double(Int(a[3])), Text(a[4]), double(Int(a[5]))});
}
QL_ACTION(highscore_clear) { CallNamed("highscore_clear", self, other, {}); }

QL_ACTION(set_life) {
  RRunState& s = RunState();
  const int32_t old = s.lives;
  s.lives = RoundEven(RelValue(s.lives, Int(a[0])));
  if (old > 0 && s.lives <= 0) PerformEventAll(kEventOther, kNoMoreLives);
}
QL_ACTION(if_life) { r.SetReal(Compare(RunState().lives, Real(a[0]), Int(a[1])) ? 1 : 0); }
QL_ACTION(draw_life) { DrawAt(self, other, Real(a[0]), Real(a[1]), Text(a[2]) + NumberText(RunState().lives)); }

QL_ACTION(draw_life_images) {
  const int32_t index = Int(a[2]);
  const CSprite* sprite = Sprites().Exists(index) ? Sprites().Get(index) : nullptr;
  if (!sprite) return;
  double x = Real(a[0]), y = Real(a[1]);
  RelPoint(self, x, y);
  const int w = sprite->GetWidth();
  // Bounded so that a huge number of lives cannot stall the frame.
  const int32_t count = std::min(RunState().lives, kMostLifeImages);
  for (int32_t i = 0; i < count; ++i) sprite->DrawSimple(0, x + double(i) * w, y);
}

QL_ACTION(set_health) {
  RRunState& s = RunState();
  const double old = s.health;
  s.health = RelValue(s.health, Real(a[0]));
  if (old > 0 && s.health <= 0) PerformEventAll(kEventOther, kNoMoreHealth);
}
QL_ACTION(if_health) { r.SetReal(Compare(RunState().health, Real(a[0]), Int(a[1])) ? 1 : 0); }

// A bar of the current health growing from the left, with a border, over a
// background when the back colour code is not 0; the bar's colour runs from
// the low colour through the middle one to the high one.
QL_ACTION(draw_health) {
  double x1 = Real(a[0]), y1 = Real(a[1]), x2 = Real(a[2]), y2 = Real(a[3]);
  RelPoint(self, x1, y1);
  RelPoint(self, x2, y2);
  const int32_t back_code = Int(a[4]), bar_code = Int(a[5]);
  int low = 0, middle = 0, high = 0;
  if (bar_code == 0) {
    low = 255, middle = 65535, high = 65280;
  } else if (bar_code == 1) {
    low = 0, middle = 8421504, high = 16777215;
  } else {
    low = middle = high = HealthColour(bar_code, 3);
  }
  constexpr int kBorder = 0;
  if (back_code != 0) {
    const int back = HealthColour(back_code, 2);
    DrawRectangleColour(x1, y1, x2, y2, back, back, back, back, false);
    DrawRectangleColour(x1, y1, x2, y2, kBorder, kBorder, kBorder, kBorder, true);
  }
  double amount = RunState().health;
  amount = amount < 0 ? 0 : amount > 100 ? 100 : amount;
  const double bx2 = x1 + (x2 - x1) * amount / 100;
  const int colour = amount > 50 ? ColourMerge(middle, high, (amount - 50) / 50) : ColourMerge(low, middle, amount / 50);
  DrawRectangleColour(x1, y1, bx2, y2, colour, colour, colour, colour, false);
  DrawRectangleColour(x1, y1, bx2, y2, kBorder, kBorder, kBorder, kBorder, true);
}

QL_ACTION(set_caption) {
  RRunState& s = RunState();
  s.show_score = Int(a[0]) == 1;
  s.caption_score = Text(a[1]);
  s.show_lives = Int(a[2]) == 1;
  s.caption_lives = Text(a[3]);
  s.show_health = Int(a[4]) == 1;
  s.caption_health = Text(a[5]);
  s.show_score_assigned = true;
}

QL_ACTION(draw_variable) {
  DrawAt(self, other, Real(a[1]), Real(a[2]), a[0].IsString() ? a[0].Text() : NumberText(a[0].val));
}
