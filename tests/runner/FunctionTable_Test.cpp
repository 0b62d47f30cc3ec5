// The order of the built-in function and variable tables is the index space
// that compiled code, extensions and saved games refer to. Each library
// registers its own entries; this pins the result of all of them together.
// After a deliberate change, QUILLON_UPDATE_TABLE=1 rewrites the reference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "data/Data_Text.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Function.h"
#include "script/Code_Variable.h"

namespace {

const char* kReference = QUILLON_SOURCE_DIR "/tests/runner/function_table.txt";

std::string TableText() {
  CodeInitialize();
  std::ostringstream out;
  for (const RFunction& f : FunctionTable()) out << "function " << Utf16ToUtf8(f.f_name) << ' ' << f.f_argnumb << '\n';
  for (int32_t i = 0; const RBuiltinVar* v = BuiltinVarGet(i); ++i)
    out << "variable " << Utf16ToUtf8(v->b_name) << (v->b_writable ? " rw" : " r") << '\n';
  return out.str();
}

TEST(FunctionTable, KeepsEveryIndex) {
  const std::string actual = TableText();
  if (const char* update = std::getenv("QUILLON_UPDATE_TABLE"); update && std::string(update) == "1") {
    std::ofstream(kReference, std::ios::binary) << actual;
    GTEST_SKIP() << "reference rewritten";
  }
  std::ifstream in(kReference, std::ios::binary);
  ASSERT_TRUE(in) << kReference;
  const std::string expected(std::istreambuf_iterator<char>(in), {});
  ASSERT_FALSE(expected.empty());
  // Compare line by line so that a failure names the first moved entry.
  std::istringstream a(actual), e(expected);
  std::string la, le;
  for (int line = 1; std::getline(e, le); ++line) {
    ASSERT_TRUE(std::getline(a, la)) << "table ends before line " << line << ": " << le;
    ASSERT_EQ(la, le) << "at line " << line;
  }
  EXPECT_FALSE(std::getline(a, la)) << "table has more entries, first: " << la;
}

}  // namespace
