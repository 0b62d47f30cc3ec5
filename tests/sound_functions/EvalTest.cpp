// The sound and CD functions seen from game code, through quillon-eval.
#include <gtest/gtest.h>

#include "tests/common/Eval_Run.h"
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Every test here runs its game code through EvalRun with "sound"; r.out collects the
// show_debug_message lines and r.err the reported errors.
REvalResult Eval(const std::string& code) { return EvalRun(code, "sound"); }

TEST(SoundEval, GameCodeWithoutSoundsOrDrive) {
  auto r = Eval(
      "show_debug_message(sound_isplaying(0))\n"
      "show_debug_message(string(cd_present()) + string(cd_number()) + string(cd_track_length(1)))\n"
      "show_debug_message(MCI_command(\"open cdaudio\") == \"\")\n"
      "show_debug_message(sound_exists(0))\n"
      "sound_play(0)\n");
  // The three CD values are joined as strings into one "000" line, and comparing the empty MCI
  // answer with "" prints 1.
  EXPECT_EQ(r.out, "0\n000\n1\n0\n");
  // The failed sound_play adds no line to the output; its report appears only in the error text.
  EXPECT_NE(r.err.find("Sound does not exist."), std::string::npos) << r.err;
}

}  // namespace
