// A built-in function that throws in the middle of nested script calls: the
// interpreter must be exactly as before the call, whichever way it was left.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/script/ScriptFixture.h"

namespace {

class InterpreterState : public ScriptTest {
 protected:
  static void Throw(CInstance*, CInstance*, int, RValue*, RValue&) { throw std::runtime_error("test"); }
  void SetUp() override {
    ScriptTest::SetUp();
    if (FunctionFindBuiltin(u"__test_throw") < 0) FunctionRegister(u"__test_throw", Throw, 0);
  }
};

TEST_F(InterpreterState, ThrowingCallLeavesNothingBehind) {
  AddScript(u"inner", u"var l; l = argument0; __test_throw();");
  AddScript(u"outer", u"var m; m = argument1; inner(m + 1);");
  ASSERT_TRUE(ScriptsCompileAll());
  CCode code;
  ASSERT_TRUE(Compile(code, u"var k; k = 1; outer(1, 2, 3);"));
  RValue value;
  EXPECT_THROW(ExecuteCodeValue(&s_self, &s_self, &code, value), std::runtime_error);

  const RInterpreterState& s = Interpreter();
  EXPECT_EQ(s.i_call.c_args, nullptr);
  EXPECT_EQ(s.i_call.c_argc, 0);
  EXPECT_EQ(s.i_call.c_name, nullptr);
  EXPECT_EQ(s.i_argDepth, 0u);
  EXPECT_EQ(code.FramesInUse(), 0u);
  for (const char16_t* name : {u"inner", u"outer"})
    EXPECT_EQ(ScriptGet(ScriptFind(name))->s_code->FramesInUse(), 0u) << Utf16ToUtf8(name);

  // And the interpreter still runs code normally afterwards.
  EXPECT_EQ(Run(u"x = argument_count;"), u"");
}

}  // namespace
