// The libraries seen from game code: programs run through quillon-eval.
#include <gtest/gtest.h>

#include "tests/common/Eval_Run.h"
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// Passes the program to EvalRun with "libs" and returns its captured standard output and error
// text.
REvalResult Eval(const std::string& code) { return EvalRun(code, "libs"); }
}  // namespace

TEST(Eval, RandomSequenceIsReproducible) {
  auto r = Eval(
      "random_set_seed(1)\n"
      "show_debug_message(random(1) == 134775814 / power(2, 32))\n"
      "random_set_seed(42) a = irandom(1000) b = choose(\"x\", \"y\", \"z\")\n"
      "random_set_seed(42) show_debug_message(irandom(1000) == a && choose(\"x\", \"y\", \"z\") == b)\n");
  EXPECT_EQ(r.out, "1\n1\n");
  EXPECT_EQ(r.err, "");
}

TEST(Eval, ConversionsAndErrorsGoThroughTheChannel) {
  auto r = Eval(
      "show_debug_message(string(0.125) + \" \" + string(-3) + \" \" + string_format(2, 5, 1))\n"
      "show_debug_message(real(\" 12.5 \") * 2)\n"
      "show_debug_message(sqrt(-1))\n");
  // Non-integers print with two decimals (0.125 becomes 0.13) and integers print bare.
  // string_format(2, 5, 1) pads "2.0" to five characters, and sqrt(-1) prints 0 after reporting on
  // stderr.
  EXPECT_EQ(r.out, "0.13 -3   2.0\n25\n0\n");
  EXPECT_NE(r.err.find("Cannot apply sqrt to negative number."), std::string::npos) << r.err;
}

TEST(Eval, DataStructuresRoundTripThroughText) {
  auto r = Eval(
      "m = ds_map_create() ds_map_add(m, \"hp\", 10) ds_map_add(m, 3, \"three\")\n"
      "t = ds_map_write(m) n = ds_map_create() ds_map_read(n, t)\n"
      "show_debug_message(ds_map_find_value(n, \"hp\") + 1)\n"
      "show_debug_message(ds_map_find_first(n))\n"
      "show_debug_message(ds_map_write(n) == t)\n"
      "ds_map_destroy(m) ds_map_size(m)\n");
  EXPECT_EQ(r.out, "11\n3\n1\n");
  EXPECT_NE(r.err.find("Data structure with index does not exist."), std::string::npos) << r.err;
}

TEST(Eval, FilesAndIniFromGameCode) {
  auto r = Eval(
      "f = file_text_open_write(\"save.txt\") file_text_write_real(f, 2.5) file_text_writeln(f)\n"
      "file_text_write_string(f, \"name\") file_text_close(f)\n"
      "f = file_text_open_read(\"SAVE.TXT\") x = file_text_read_real(f) file_text_readln(f)\n"
      "s = file_text_read_string(f) file_text_close(f)\n"
      "show_debug_message(string(x) + s)\n"
      "ini_open(\"opts.ini\") ini_write_real(\"Game\", \"Level\", 3) ini_close()\n"
      "ini_open(\"OPTS.INI\") show_debug_message(ini_read_real(\"game\", \"level\", 0)) ini_close()\n"
      "ini_read_real(\"game\", \"level\", 0)\n");
  // 2.5 prints as 2.50 and is joined to the string with no separator. The ini_read_real after
  // ini_close reports an undefined INI file.
  EXPECT_EQ(r.out, "2.50name\n3\n");
  EXPECT_NE(r.err.find("Trying to read from undefined INI file"), std::string::npos) << r.err;
}
