/*
 * Builds a small game in memory for room-drawing tests. The helpers add sprites, backgrounds and
 * objects, then Start hands them to the runner, compiles the object events and makes a live copy
 * of room 0 current. Add every resource before Start; add instances after it, since Add goes
 * through the live room. Scripts append text to the global "log", which Log reads back.
 */
#pragma once
// A live room drawn on the offscreen device: a small game with objects whose
// events are compiled, its pictures turned into textures, and the room made
// current.
#include <memory>
#include <string>

#include "../graphics_device/Device_Fixture.h"
#include "runner/Run_GameData.h"
#include "graphics/Graphics_Resources.h"
#include "graphics/Graphics_Room.h"
#include "graphics/Graphics_Window.h"
#include "script/Code_Error.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Variable.h"
#include "world/Object_Main.h"
#include "world/Room_Main.h"
#include "world/Step_Main.h"
#include "world/World_Game.h"
#include "world/World_Variables.h"

// Wraps script text as an action with one string argument; Object uses it as the only action of an
// object's draw event.
inline CAction CodeAction(const std::u16string& text) {
  CAction a;
  a.act_kind = 7;
  a.act_exetype = 2;
  a.act_argumentcount = 1;
  a.act_argtype[0] = 1;
  a.act_argstring[0] = text;
  return a;
}

// A w x h picture of one opaque colour (b, g, r).
inline TBitmap32 Solid(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  // Forces alpha to 255, so any alpha passed in is ignored.
  c.a = 255;
  b.Fill(c);
  return b;
}

class RoomTest : public DeviceTest {
 protected:
  static constexpr int EV_DRAW = 8;

  CGameData g;
  // Null until Start; RunState().room points into it while it lives.
  std::unique_ptr<CLiveRoom> room;

  static void SetUpTestSuite() {
    DeviceTest::SetUpTestSuite();
    CodeInitialize();
    WorldVariablesBind();
    // Replaces the error dialog hook with one that returns false at once, so a script error cannot
    // stop the suite on a dialog.
    ErrorHooks().h_dialog = [](const std::u16string&, bool) { return false; };
  }
  void SetUp() override {
    DeviceTest::SetUp();
    WorldSetGame(&g);
    g.g_rooms.Add(u"rm");
  }
  void TearDown() override {
    // Cleared before room.reset() so the run state no longer points at the live room when it is
    // freed.
    RunState() = RRunState();
    room.reset();
    ResourcesClear();
    ParticleDrawHooks() = RParticleDrawHooks();
    GameWindow().ClearViewPorts();
    WorldSetGame(nullptr);
    DeviceTest::TearDown();
  }

  CRoom& Room() { return *g.g_rooms.Get(0); }
  int Sprite(const TBitmap32& picture, int xo = 0, int yo = 0) {
    // Names come from the current count: the first sprite is "spra", the second "sprb"; the
    // returned index is that of the new entry.
    g.g_sprites.Add(u"spr" + std::u16string(1, char16_t(u'a' + g.g_sprites.Count())))
        .CreateFromBitmap(picture, 0, false, xo, yo);
    return g.g_sprites.Count() - 1;
  }
  int Background(const TBitmap32& picture) {
    g.g_backgrounds.Add(u"bg" + std::u16string(1, char16_t(u'a' + g.g_backgrounds.Count())))
        .CreateFromBitmap(picture, false, false);
    return g.g_backgrounds.Count() - 1;
  }
  int Object(int sprite = -1, const std::u16string& draw = u"") {
    CObject& o = g.g_objects.Add(u"obj" + std::u16string(1, char16_t(u'a' + g.g_objects.Count())));
    o.o_spriteindex = sprite;
    if (!draw.empty()) o.AddEvent(EV_DRAW, 0).e_actions.push_back(CodeAction(draw));
    return g.g_objects.Count() - 1;
  }
  // Makes the room live and current, with textures for every picture.
  void Start() {
    ResourcesTakeFrom(g);
    ResourcesInitTextures();
    ASSERT_TRUE(ObjectsCompileAll());
    BuildDispatchLists();
    room = std::make_unique<CLiveRoom>();
    room->AssignFromResource(Room());
    RunState().room = room.get();
    RunState().room_request = REQUEST_NONE;
    GlobalVarsReset();
    // Empty text, so that `global.log += ...` in a script appends to a string.
    GlobalVarSet(VarNameIndex(u"log"), 0, RValue(std::u16string()));
    AdaptRegionToRoom();
  }
  CInstance* Add(int object, double x, double y, double depth) {
    CInstance* inst = room->AddInstance(object, x, y);
    // Set after AddInstance, so it replaces whatever depth AddInstance gave the instance.
    inst->i_depth = depth;
    return inst;
  }
  std::u16string Log() {
    RValue v;
    GlobalVarGet(VarNameIndex(u"log"), 0, v);
    return v.Text();
  }
};
