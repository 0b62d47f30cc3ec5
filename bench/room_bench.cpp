// Frame time of a room full of sprites, headless: every instance moves and
// bounces off the room's edges in a step event written in the script
// language, and is drawn by the default drawing (its sprite, no draw event).
// Prints milliseconds per frame for the step, the room drawing (submitting the
// sprites) and the present (rasterising the picture and showing it).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "runner/Run_GameData.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Resources.h"
#include "graphics/Graphics_Room.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Variable.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"
#include "world/World_Game.h"
#include "world/World_Variables.h"

namespace {

constexpr int kRoomW = 640, kRoomH = 480, kSize = 16;

CAction Code(const std::u16string& text) {
  CAction a;
  a.act_kind = 7;
  a.act_exetype = 2;
  a.act_argumentcount = 1;
  a.act_argtype[0] = 1;
  a.act_argstring[0] = text;
  return a;
}

TBitmap32 Ball() {
  TBitmap32 b(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      int dx = 2 * x - kSize + 1, dy = 2 * y - kSize + 1;
      bool inside = dx * dx + dy * dy <= kSize * kSize;
      b.SetPixel(x, y, TColor32{uint8_t(x * 16), uint8_t(y * 16), 220, uint8_t(inside ? 255 : 0)});
    }
  return b;
}

CGameData MakeGame() {
  CGameData g;
  g.g_sprites.Add(u"spr_ball").CreateFromBitmap(Ball(), 2, false, 0, 0);
  CObject& o = g.g_objects.Add(u"obj_ball");
  o.o_spriteindex = 0;
  o.AddEvent(3, 0).e_actions.push_back(Code(
      u"x += hs; y += vs;"
      u"if (x < 0 || x > room_width - 16) hs = -hs;"
      u"if (y < 0 || y > room_height - 16) vs = -vs;"));
  CRoom& r = g.g_rooms.Add(u"rm");
  r.r_width = kRoomW;
  r.r_height = kRoomH;
  g.g_roomorder = {0};
  return g;
}

struct RFrameTimes {
  double step = 0, draw = 0, present = 0;
};

double Millis(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

RFrameTimes Measure(int count, int frames) {
  CGameData g = MakeGame();
  WorldSetGame(&g);
  ResourcesTakeFrom(g);
  ResourcesInitTextures();
  ObjectsCompileAll();
  BuildDispatchLists();
  RRunState& s = RunState();
  auto room = std::make_unique<CLiveRoom>();
  room->AssignFromResource(*g.g_rooms.Get(0));
  s.room = room.get();
  s.room_request = REQUEST_NONE;
  // The step leaves the drawing out so that it can be timed by itself.
  s.automatic_draw = false;
  int hs = VarNameIndex(u"hs"), vs = VarNameIndex(u"vs");
  for (int i = 0; i < count; ++i) {
    CInstance* inst = room->AddInstance(0, (i * 37) % (kRoomW - kSize), (i * 53) % (kRoomH - kSize));
    inst->i_imagespeed = 0;
    inst->i_vars.SetVar(hs, 0, RValue(double(1 + i % 5)));
    inst->i_vars.SetVar(vs, 0, RValue(double(1 + i % 3)));
  }
  AdaptRegionToRoom();
  auto frame = [&](RFrameTimes& t) {
    auto t0 = std::chrono::steady_clock::now();
    Step();
    auto t1 = std::chrono::steady_clock::now();
    DrawRoom();
    Device().Flush();
    auto t2 = std::chrono::steady_clock::now();
    Device().EndFrame();
    // Reading a pixel waits until the rasteriser has finished the frame, so
    // its work counts here and not in the next frame's drawing.
    Device().ReadScreenPixel(0, 0);
    Device().BeginFrame();
    auto t3 = std::chrono::steady_clock::now();
    t.step += Millis(t0, t1);
    t.draw += Millis(t1, t2);
    t.present += Millis(t2, t3);
  };
  RFrameTimes warm, total;
  for (int i = 0; i < 3; ++i) frame(warm);
  for (int i = 0; i < frames; ++i) frame(total);
  s.room = nullptr;
  room.reset();
  ResourcesClear();
  WorldSetGame(nullptr);
  return {total.step / frames, total.draw / frames, total.present / frames};
}

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("QUILLON_TEST", "1", 0);
  CodeInitialize();
  WorldVariablesBind();
  if (!Device().CreateDevice(kRoomW, kRoomH, false)) return 1;
  std::printf("%10s %10s %10s %10s %10s\n", "instances", "step ms", "draw ms", "present ms", "frame ms");
  for (int n : {1000, 10000, 50000}) {
    RFrameTimes t = Measure(n, n >= 50000 ? 10 : n >= 10000 ? 30 : 100);
    std::printf("%10d %10.2f %10.2f %10.2f %10.2f\n", n, t.step, t.draw, t.present, t.step + t.draw + t.present);
  }
  Device().ReleaseDevice();
  return 0;
}
