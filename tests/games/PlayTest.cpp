// Whole games that need more than a project folder: here the runner's process is
// watched from outside. The other whole-game tests are the project folders beside
// this file (see CMakeLists.txt there).
#include "tests/games/Game_Builder.h"

namespace {

// The temporary folder comes from tempdir.txt beside the executable, holds the
// helper library, and is gone after the runner ends: when the game ends and when a
// signal ends the runner.
TEST(Play, TemporaryFolderComesFromTempdirTxtAndGoesAtExit) {
  std::string dir = testing::TempDir() + "/tempdir_case";
  std::string base = dir + "/base";
  std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + base + "' && cp '" + std::string(QUILLON_BINARY_DIR) +
                    "/quillon' '" + dir + "/' && echo '" + base + "' > '" + dir + "/tempdir.txt'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (bool ends_itself : {true, false}) {
    CGameBuilder b;
    b.g.g_helpername = u"d3dx8.dll";
    b.g.g_helper = CStream(std::vector<uint8_t>{'M', 'Z'});
    int o = b.Object(u"obj");
    b.Code(o, 0, 0,
           u"show_debug_message(temp_directory); show_debug_message(string(file_exists(temp_directory + "
           u"\"/d3dx8.dll\")))");
    if (ends_itself) b.Code(o, 3, 0, u"game_end()");
    b.Room(u"rm", 30);
    b.Place(0, o, 0, 0);
    std::vector<uint8_t> bytes = WriteGame(b.g);
    std::ofstream(dir + "/game.qlg", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string run = "cd '" + dir + "' && (QUILLON_TEST=1 SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ./quillon "
                      "game.qlg > out.txt 2> err.txt & pid=$!; sleep 1; ls base > during.txt; kill -TERM $pid 2>/dev/null; "
                      "wait $pid; ls base > after.txt)";
    std::system(run.c_str());
    std::string out = PlayReadText(dir + "/out.txt");
    EXPECT_EQ(out.rfind(base + "/ql_ttt_", 0), 0u) << out;
    EXPECT_NE(out.find("\n1\n"), std::string::npos) << out;
    if (!ends_itself) {
      EXPECT_EQ(PlayReadText(dir + "/during.txt").rfind("ql_ttt_", 0), 0u);
    }
    EXPECT_EQ(PlayReadText(dir + "/after.txt"), "") << ends_itself;
  }
}

}  // namespace
