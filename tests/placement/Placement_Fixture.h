/*
 * Builds a game with one room, three sprites and objects made from them, then turns it into a live
 * room so tests can call built-in functions by name on its instances. SetUpTestSuite registers the
 * built-in functions once and sends error dialogs to Shown, which SetUp empties before each test.
 * Object calls must come before Start, because Start copies the resources into the running state
 * and only then builds the room. TearDown detaches the room from the running state before freeing
 * it, then clears the resources and the world.
 */
#pragma once
// A live room with a few sprites (a full 16 x 16 block, a 16 x 16 disc, a
// 32 x 8 bar) and objects made from them, and calls of the placement
// functions for an instance.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "runner/Run_GameData.h"
#include "data/Data_Text.h"
#include "graphics/Graphics_Resources.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "runner/Run_Libraries.h"
#include "world/Instance_Class.h"
#include "world/Instance_Index.h"
#include "world/Room_Main.h"
#include "world/World_Game.h"

class Placement : public testing::Test {
 protected:
  CGameData g;
  std::unique_ptr<CLiveRoom> room;
  int block = -1, disc = -1, bar = -1;  // sprites

  // A function-local static, so one message slot is shared by every test of the suite; the dialog
  // hook fills it and SetUp empties it.
  static std::u16string& Shown() {
    static std::u16string message;
    return message;
  }
  static void SetUpTestSuite() {
    CodeInitialize();
    FunctionsRegisterAll();
    // The hook only stores the text and returns false, so tests read messages from Shown instead
    // of seeing a dialog.
    ErrorHooks().h_dialog = [](const std::u16string& m, bool) {
      Shown() = m;
      return false;
    };
  }
  void SetUp() override {
    WorldSetGame(&g);
    g.g_rooms.Add(u"rm");
    block = AddSprite(16, 16, [](int, int) { return true; });
    // Keeps the cells whose squared distance from the centre (7.5, 7.5) is under 64, a radius of
    // 8; cell (0, 0) gives 56.25 + 56.25 = 112.5, so the corners stay empty.
    disc = AddSprite(16, 16, [](int x, int y) { return (x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) < 64; });
    bar = AddSprite(32, 8, [](int, int) { return true; });
    Shown().clear();
  }
  void TearDown() override {
    // The room pointer is cleared before the room is freed, so the running state never points at a
    // deleted room.
    RunState().room = nullptr;
    room.reset();
    ResourcesClear();
    WorldSetGame(nullptr);
    InstanceIndexSetEnabled(true);
  }

  // A one-image sprite whose mask holds the cells where `solid` is true.
  int AddSprite(int w, int h, const std::function<bool(int, int)>& solid, int xo = 0, int yo = 0) {
    CSprite& s = g.g_sprites.Add(u"spr" + std::u16string(1, char16_t(u'0' + g.g_sprites.Count())));
    TMask m;
    m.Create(w, h);
    // The box starts inverted (left w-1, right 0), so the min and max below shrink it onto the
    // solid cells; a mask with no solid cell keeps this inverted box.
    m.i_bbox = RRect{w - 1, h - 1, 0, 0};
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        if (!solid(x, y)) continue;
        m.Set(x, y, true);
        m.i_bbox = RRect{std::min(m.i_bbox.left, x), std::min(m.i_bbox.top, y), std::max(m.i_bbox.right, x),
                         std::max(m.i_bbox.bottom, y)};
      }
    s.i_numb = 1;
    s.i_xorig = xo;
    s.i_yorig = yo;
    s.i_bbox = m.i_bbox;
    s.i_mask = {m};
    return g.g_sprites.Count() - 1;
  }
  int Object(int sprite, bool solid = false, int parent = -1) {
    CObject& o = g.g_objects.Add(u"obj" + std::u16string(1, char16_t(u'0' + g.g_objects.Count())));
    o.o_spriteindex = sprite;
    o.o_solid = solid;
    o.o_parent = parent;
    return g.g_objects.Count() - 1;
  }
  void Start(int width = 640, int height = 480) {
    g.g_rooms.Get(0)->r_width = width;
    g.g_rooms.Get(0)->r_height = height;
    // Resources are taken only after the room size is set and the objects exist, since the live
    // room is built from these copies.
    ResourcesTakeFrom(g);
    room = std::make_unique<CLiveRoom>();
    room->AssignFromResource(*g.g_rooms.Get(0));
    RunState().room = room.get();
    RunState().room_request = REQUEST_NONE;
  }
  CInstance* Add(int object, double x, double y) { return room->AddInstance(object, x, y); }

  static double Call(CInstance* self, const char* name, std::initializer_list<double> args,
                     CInstance* other = nullptr) {
    // An unknown name records a failure and returns -999, so the caller's check fails too and no
    // table entry is called.
    int index = FunctionFindBuiltin(U16(name));
    EXPECT_GE(index, 0) << name;
    if (index < 0) return -999;
    RValue slots[MAX_ARGUMENTS], result;
    int n = 0;
    for (double v : args) slots[n++] = RValue(v);
    // When no other instance is given, self is passed in both places.
    FunctionTable()[index].f_routine(self, other ? other : self, n, slots, result);
    return result.val;
  }
  static double Id(const CInstance* i) { return i->i_id; }
};
