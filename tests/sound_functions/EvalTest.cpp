// The sound and CD functions seen from game code, through quillon-eval.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct REvalResult {
  std::string out, err;
};

REvalResult Eval(const std::string& code) {
  fs::path work = fs::temp_directory_path() / ("quillon-sound-eval-" + std::to_string(getpid()));
  fs::create_directories(work);
  std::ofstream(work / "main.qls", std::ios::binary) << code;
  std::string command = "cd " + work.string() + " && " + (fs::path(QUILLON_BINARY_DIR) / "quillon-eval").string() +
                        " main.qls >out.txt 2>err.txt";
  int status = std::system(command.c_str());
  (void)status;
  auto read = [&](const char* name) {
    std::ifstream in(work / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  REvalResult r{read("out.txt"), read("err.txt")};
  fs::remove_all(work);
  return r;
}

TEST(SoundEval, GameCodeWithoutSoundsOrDrive) {
  auto r = Eval(
      "show_debug_message(sound_isplaying(0))\n"
      "show_debug_message(string(cd_present()) + string(cd_number()) + string(cd_track_length(1)))\n"
      "show_debug_message(MCI_command(\"open cdaudio\") == \"\")\n"
      "show_debug_message(sound_exists(0))\n"
      "sound_play(0)\n");
  EXPECT_EQ(r.out, "0\n000\n1\n0\n");
  EXPECT_NE(r.err.find("Sound does not exist."), std::string::npos) << r.err;
}

}  // namespace
