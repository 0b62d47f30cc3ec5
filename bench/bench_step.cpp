// Headless step time of a room full of moving instances: every instance has a
// step event that moves it and wraps it around the room, and two objects have
// a collision event with each other. Prints microseconds per step.
#include <chrono>
#include <cstdio>

#include "runner/Run_GameData.h"
#include "graphics/Graphics_Resources.h"
#include "runner/Run_Main.h"
#include "runner/Run_Libraries.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"
#include "world/World_Game.h"
#include "world/World_Variables.h"

namespace {

CAction Code(const std::u16string& text) {
  CAction a;
  a.act_kind = 7;
  a.act_exetype = 2;
  a.act_argumentcount = 1;
  a.act_argtype[0] = 1;
  a.act_argstring[0] = text;
  return a;
}

TBitmap32 Square() { return TBitmap32(8, 8); }

CGameData MakeGame() {
  CGameData g;
  CSprite& s = g.g_sprites.Add(u"spr");
  s.i_numb = 1;
  s.i_bitmap.push_back(Square());
  TMask m;
  m.Create(8, 8);
  for (auto& cell : m.i_mask) cell = 1;
  m.i_bbox = RRect{0, 0, 7, 7};
  s.i_mask.push_back(m);
  s.i_bbox = RRect{0, 0, 7, 7};
  const std::u16string move = u"x += hspeed2; if (x > room_width) x -= room_width; if (x < 0) x += room_width;";
  for (int i = 0; i < 2; ++i) {
    CObject& o = g.g_objects.Add(i == 0 ? u"obj_a" : u"obj_b");
    o.o_spriteindex = 0;
    o.AddEvent(3, 0).e_actions.push_back(Code(move));
    o.AddEvent(0, 0).e_actions.push_back(Code(u"hspeed2 = 1 + (id mod 3); image_speed = 0"));
  }
  g.g_objects.Get(0)->AddEvent(4, 1).e_actions.push_back(Code(u"hits += 1"));
  g.g_objects.Get(1)->AddEvent(0, 0).e_actions.push_back(Code(u"hits = 0"));
  g.g_objects.Get(0)->AddEvent(0, 0).e_actions.push_back(Code(u"hits = 0"));
  CRoom& r = g.g_rooms.Add(u"rm");
  r.r_width = 4000;
  r.r_height = 4000;
  g.g_roomorder = {0};
  return g;
}

double Measure(int count) {
  CGameData g = MakeGame();
  WorldSetGame(&g);
  ResourcesTakeFrom(g);
  ObjectsCompileAll();
  BuildDispatchLists();
  RRunState& s = RunState();
  auto room = std::make_unique<CLiveRoom>();
  room->AssignFromResource(*g.g_rooms.Get(0));
  s.room = room.get();
  s.room_request = REQUEST_NONE;
  s.automatic_draw = false;
  // One in a hundred is an obj_b, spread over a grid so few boxes overlap.
  for (int i = 0; i < count; ++i) {
    CInstance* inst = room->AddInstance(i % 100 == 0 ? 1 : 0, (i * 37) % 4000, (i * 53) % 4000);
    inst->i_vars.SetVar(VarNameIndex(u"hspeed2"), 0, RValue(double(1 + i % 3)));
    inst->i_vars.SetVar(VarNameIndex(u"hits"), 0, RValue(0.0));
  }
  for (int i = 0; i < 5; ++i) Step();
  int steps = count >= 10000 ? 50 : 200;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) Step();
  auto t1 = std::chrono::steady_clock::now();
  s.room = nullptr;
  room.reset();
  ResourcesClear();
  WorldSetGame(nullptr);
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / steps;
}

}  // namespace

int main() {
  CodeInitialize();
  WorldVariablesBind();
  for (int count : {1000, 10000}) std::printf("step with %5d instances: %10.1f us\n", count, Measure(count));
  return 0;
}
