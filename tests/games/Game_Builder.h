#pragma once
// Builds small test games in memory, writes them as game files, and plays them
// with the runner headless, collecting what they print.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "data/Data_Game.h"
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

struct RPlay {
  int status = -1;
  std::string out, err;
};

inline std::string PlayReadText(const std::string& path) {
  std::ifstream in(path);
  std::string text(std::istreambuf_iterator<char>(in), {});
  // A game that never ends prints without end; keep failures readable.
  if (text.size() > 4000) text.resize(4000);
  return text;
}

// Plays the game with the runner; each test uses its own files.
inline RPlay PlayGame(const CGameData& g, const std::string& env = "") {
  std::string base = testing::TempDir() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string file = base + ".qlg";
  std::vector<uint8_t> bytes = WriteGame(g);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string cmd = "cd '" + testing::TempDir() + "' && QUILLON_TEST=1 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " +
                    env + " timeout 20 '" + std::string(QUILLON_BINARY_DIR) + "/quillon' '" + file + "' >'" + base +
                    ".out' 2>'" + base + ".err'";
  int raw = std::system(cmd.c_str());
  RPlay r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = PlayReadText(base + ".out");
  r.err = PlayReadText(base + ".err");
  return r;
}
