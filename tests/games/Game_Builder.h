#pragma once
// Builds small test games in memory, for the tests that write them as game files
// and watch the runner play them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "runner/Run_GameData.h"
#include "tests/data/Game_Fixture.h"

// A code action (kind 7) with the code as its only argument.
inline CAction CodeAction(const std::u16string& code) {
  CAction a;
  a.act_kind = 7;
  a.act_exetype = 2;
  a.act_argumentcount = 1;
  a.act_argtype[0] = 1;
  a.act_argstring[0] = code;
  return a;
}

class CGameBuilder {
 public:
  CGameData g;

  CGameBuilder() {
    g.g_gameid = 5150;
    g.g_settings.DisplayErrors = true;
  }
  int Object(const std::u16string& name, int parent = -1) {
    CObject& o = g.g_objects.Add(name);
    o.o_parent = parent;
    return g.g_objects.Count() - 1;
  }
  CObject& Obj(int index) { return *g.g_objects.Get(index); }
  void Code(int object, int type, int number, const std::u16string& code) {
    Obj(object).AddEvent(type, number).e_actions.push_back(CodeAction(code));
  }
  int Room(const std::u16string& name, int speed = 1000) {
    CRoom& r = g.g_rooms.Add(name);
    r.r_speed = speed;
    g.g_roomorder.push_back(g.g_rooms.Count() - 1);
    return g.g_rooms.Count() - 1;
  }
  CRoom& RoomRef(int index) { return *g.g_rooms.Get(index); }
  void Place(int room, int object, int x, int y, const std::u16string& code = u"") {
    RRoomInstance ri;
    ri.i_x = x;
    ri.i_y = y;
    ri.i_objectindex = object;
    ri.i_id = ++g.g_lastinstanceid;
    ri.i_initcode = code;
    RoomRef(room).r_instances.push_back(ri);
  }
};

inline std::string PlayReadText(const std::string& path) {
  std::ifstream in(path);
  std::string text(std::istreambuf_iterator<char>(in), {});
  // A game that never ends prints without end; keep failures readable.
  if (text.size() > 4000) text.resize(4000);
  return text;
}
