// Lexer, compiled trees and the limits that keep hostile code from crashing.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>

#include "script/Code_Fast.h"
#include "script/Code_Lexer.h"
#include "tests/script/ScriptFixture.h"

namespace {

std::vector<int32_t> Symbols(const std::u16string& text) {
  std::vector<RToken1> tokens;
  int32_t errorpos = 0;
  std::vector<int32_t> out;
  if (!LexCode(text, tokens, errorpos)) return {-1000 - errorpos};
  for (const RToken1& t : tokens) out.push_back(t.symbol);
  return out;
}

TEST(Lexer, TokenSequences) {
  struct Case {
    const char16_t* text;
    std::vector<int32_t> symbols;
  } cases[] = {
      {u"a<>b", {SYM_IDENT, OP_NE, SYM_IDENT, SYM_END}},
      {u"a!=b", {SYM_IDENT, OP_NE, SYM_IDENT, SYM_END}},
      {u"a=b", {SYM_IDENT, OP_ASSIGN, SYM_IDENT, SYM_END}},
      {u"x=-1", {SYM_IDENT, OP_ASSIGN, OP_MINUS, SYM_NUMBER, SYM_END}},
      {u"x-=1", {SYM_IDENT, OP_SUB_ASSIGN, SYM_NUMBER, SYM_END}},
      {u"$1.5", {SYM_NUMBER, SYM_NUMBER, SYM_END}},
      {u"a.b", {SYM_IDENT, SYM_DOT, SYM_IDENT, SYM_END}},
      {u"5.x", {SYM_NUMBER, SYM_IDENT, SYM_END}},
      {u"1e5", {SYM_NUMBER, SYM_IDENT, SYM_END}},
      {u"/*/ x", {SYM_IDENT, SYM_END}},
      {u"x // c", {SYM_IDENT, SYM_END}},
      {u"/* open", {SYM_END}},
      {u"Begin begin", {SYM_IDENT, SYM_BEGIN, SYM_END}},
      {u"a\t\x01" u"b", {SYM_IDENT, SYM_IDENT, SYM_END}},
      {u"a := 1 ^^ 2 << 3 >> 4 |= 5", {SYM_IDENT, OP_ASSIGN, SYM_NUMBER, OP_XOR, SYM_NUMBER, OP_SHL, SYM_NUMBER,
                                       OP_SHR, SYM_NUMBER, OP_OR_ASSIGN, SYM_NUMBER, SYM_END}},
      {u"x % 2", {-1003}},
      {u"\u00e9", {-1001}},
      {u"a # b", {-1003}},
  };
  for (const Case& c : cases) EXPECT_EQ(Symbols(c.text), c.symbols) << Narrow(c.text);
}

TEST(Lexer, StringsAndNumbers) {
  std::vector<RToken1> t;
  int32_t pos;
  ASSERT_TRUE(LexCode(u"'He said \"hi\"' \"open", t, pos));
  EXPECT_EQ(t[0].str, u"He said \"hi\"");
  EXPECT_EQ(t[1].str, u"open   ");  // an open string takes the three appended spaces
  EXPECT_EQ(t[1].position, 16);
  EXPECT_EQ(LexNumberValue(u"$1F"), 31);
  EXPECT_EQ(LexNumberValue(u"$"), 0);
  EXPECT_DOUBLE_EQ(LexNumberValue(u"1.2.3"), 1.23);
  EXPECT_EQ(LexNumberValue(u".5"), 0.5);
}

class Compiler : public ScriptTest {};

TEST_F(Compiler, TreeShapes) {
  CCode c;
  ASSERT_TRUE(Compile(c, u""));
  EXPECT_EQ(c.i_token.kind, NODE_EMPTY_PROGRAM);
  ASSERT_TRUE(Compile(c = CCode(), u"", true));
  EXPECT_EQ(c.i_kind, CODE_CONSTANT);
  EXPECT_EQ(c.i_value.val, 0);
  ASSERT_TRUE(Compile(c = CCode(), u"1 2", true));
  EXPECT_EQ(c.i_kind, CODE_CONSTANT);
  EXPECT_EQ(c.i_value.val, 1);
  ASSERT_TRUE(Compile(c = CCode(), u"x = 2 + 3 * 4"));
  const RToken& assign = c.i_token.items[0];
  EXPECT_EQ(assign.kind, NODE_ASSIGN);
  EXPECT_EQ(assign.items[1].kind, NODE_CONST);
  EXPECT_EQ(assign.items[1].value.val, 14);
  ASSERT_TRUE(Compile(c = CCode(), u"self.x = 1"));
  EXPECT_EQ(c.i_token.items[0].items[0].kind, NODE_SIMPLEVAR);
  EXPECT_EQ(c.i_token.items[0].items[0].ind2, -1);
  ASSERT_TRUE(Compile(c = CCode(), u"a = 1; var a; a = 2"));
  EXPECT_EQ(c.i_token.items[0].items[0].ind2, OBJ_NONE);
  EXPECT_EQ(c.i_token.items[2].items[0].ind2, OBJ_LOCAL);
  ASSERT_TRUE(Compile(c = CCode(), u"y = argument1 + argument3"));
  EXPECT_EQ(c.i_Args, 4);
  EXPECT_FALSE(c.i_ArgArray);
  ASSERT_TRUE(Compile(c = CCode(), u"y = argument[0] + argument_count"));
  EXPECT_EQ(c.i_Args, 0);
  EXPECT_TRUE(c.i_ArgArray);
  EXPECT_FALSE(c.Compile());
  EXPECT_NE(ErrorMessage().find(u"Internal Error: Recompiling compiled code."), std::u16string::npos);
}

TEST_F(Compiler, PositionsOfLinesAndColumns) {
  CCode c;
  ASSERT_FALSE(Compile(c, u"%"));
  EXPECT_EQ(Narrow(ErrorMessage()), "Error in code at line 1:\r   %\r  ^\rat position 1: Unexpected symbol.");
  ASSERT_FALSE(Compile(c = CCode(), u"a = 1;\r\nb = ;"));
  EXPECT_EQ(Narrow(ErrorMessage()),
            "Error in code at line 2:\r   \nb = ;\r       ^\rat position 6: Unexpected symbol in expression.");
  ASSERT_FALSE(Compile(c = CCode(), u"1 +", true));
  EXPECT_EQ(Narrow(ErrorMessage()), "Error in expression:1 +\r position 3: Unexpected symbol in expression.");
  // Code with bare line feeds (as project files are often written) shows the line named.
  ASSERT_FALSE(Compile(c = CCode(), u"a = 1;\nb = ;\nc = 2;"));
  EXPECT_EQ(Narrow(ErrorMessage()),
            "Error in code at line 2:\r   b = ;\r      ^\rat position 5: Unexpected symbol in expression.");
  ASSERT_FALSE(Compile(c = CCode(), u"\n\nfoo("));
  EXPECT_EQ(Narrow(ErrorMessage()), "Error in code at line 3:\r   foo(\r  ^\rat position 1: Unknown function or script: foo");
}

TEST_F(Compiler, DeepNestingIsACompileError) {
  for (const std::u16string& text : {
           u"x = " + std::u16string(100000, u'(') + u"1",
           u"x = " + std::u16string(100000, u'-') + u"1",
           [] { std::u16string s; for (int i = 0; i < 50000; ++i) s += u"if 1 "; return s + u"x = 1"; }(),
           [] { std::u16string s = u"x = a"; for (int i = 0; i < 50000; ++i) s += u".b"; return s; }(),
           std::u16string(100000, u'{'),
       }) {
    CCode c;
    EXPECT_FALSE(Compile(c, text));
    EXPECT_NE(ErrorMessage().find(u"Code is nested too deeply."), std::u16string::npos) << Narrow(ErrorMessage());
  }
  CCode ok;
  EXPECT_TRUE(Compile(ok, u"x = " + std::u16string(200, u'(') + u"1" + std::u16string(200, u')')));
}

// A long run of one operator level is not nesting: it compiles and runs at any
// length, left to right; nesting inside its operands still counts.
TEST_F(Compiler, LongFlatExpressionsRun) {
  auto run = [](const std::u16string& first, const std::u16string& step, int n) {
    std::u16string s = first;
    for (int i = 0; i < n; ++i) s += step;
    return s;
  };
  EXPECT_EQ(Run(u"a = " + run(u"1", u" + 1", 50000)), u"");
  EXPECT_EQ(Var(u"a"), 50001);
  EXPECT_EQ(Run(u"y = 2; b = " + run(u"1000", u" - y", 40)), u"");  // (1000 - y) - y ..., not 1000 - (y - ...)
  EXPECT_EQ(Var(u"b"), 920);
  EXPECT_EQ(Run(u"c = string_length(" + run(u"\"\"", u" + \"ab\"", 3000) + u")"), u"");
  EXPECT_EQ(Var(u"c"), 6000);
  EXPECT_EQ(Run(u"d = " + run(u"1", u" + 2 * 3", 100) + u" < 700 and 1"), u"");
  EXPECT_EQ(Var(u"d"), 1);
  // An error inside names its place as in a short expression.
  EXPECT_NE(Run(u"e = " + run(u"1", u" + 1", 100) + u" + \"text\"").find(u"Wrong type of arguments to +."),
            std::u16string::npos);
  // Real nesting keeps its limit, inside a long run too.
  CCode deep;
  EXPECT_FALSE(Compile(deep, u"x = " + run(u"1", u" + 1", 100) + u" + " + std::u16string(5000, u'(') + u"1"));
  EXPECT_NE(ErrorMessage().find(u"Code is nested too deeply."), std::u16string::npos);
}

TEST_F(Compiler, LongFlatCodeRuns) {
  std::u16string text;
  for (int i = 0; i < 20000; ++i) text += u"v = " + U16(std::to_string(i)) + u";\r\n";
  EXPECT_EQ(Run(text), u"");
  EXPECT_EQ(Var(u"v"), 19999);
}

// Endless recursion ends at the same fixed depth everywhere, soon, and its
// message shows the outermost and innermost calls with a count of the rest.
TEST_F(Compiler, RecursionWithoutEndIsAnErrorNotACrash) {
  AddScript(u"down", u"return down(argument0 + 1)");
  AddScript(u"deep", u"if (argument0 <= 1) return 1; return deep(argument0 - 1) + 1");
  ASSERT_TRUE(ScriptsCompileAll());
  auto start = std::chrono::steady_clock::now();
  std::u16string shown = Run(u"x = down(0)");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_NE(shown.find(u"Script calls are nested too deeply."), std::u16string::npos);
  size_t lines = 0;
  for (size_t at = 0; (at = shown.find(u"In script down:\r", at)) != std::u16string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 2 * kErrorCallersShown) << Narrow(shown);
#if !defined(__SANITIZE_ADDRESS__)
  // Frames are larger under the address sanitizer, whose stack may end the
  // chain before the fixed depth; the count between is then smaller.
  const std::u16string between = u"... " + U16(std::to_string(kScriptDepthLimit - 2 * kErrorCallersShown)) +
                                 u" more script calls ...\r";
  EXPECT_NE(shown.find(between), std::u16string::npos) << Narrow(shown.substr(0, 400));
#else
  EXPECT_NE(shown.find(u" more script calls ...\r"), std::u16string::npos) << Narrow(shown.substr(0, 400));
#endif
#if !defined(__SANITIZE_ADDRESS__)
  // Frames are larger under the address sanitizer, whose stack may end it first.
  Shown().clear();
  EXPECT_EQ(Run(u"got = deep(" + U16(std::to_string(kScriptDepthLimit)) + u")"), u"");
  EXPECT_EQ(Var(u"got"), kScriptDepthLimit);
  EXPECT_NE(Run(u"x = deep(" + U16(std::to_string(kScriptDepthLimit + 1)) + u")").find(u"nested too deeply"),
            std::u16string::npos);
#endif
  // A short chain is shown whole, outermost first.
  AddScript(u"outer", u"return inner()");
  AddScript(u"inner", u"return no_such_variable");
  ASSERT_TRUE(ScriptsCompileAll());
  Shown().clear();
  shown = Run(u"x = outer()");
  EXPECT_EQ(shown.find(u"In script outer:\rIn script inner:\r"), 0u) << Narrow(shown);
}

TEST_F(Compiler, StepBudgetStopsEndlessLoops) {
  ExecuteSetStepBudget(10000);
  EXPECT_NE(Run(u"while 1 x = 1").find(u"Step limit reached."), std::u16string::npos);
  ExecuteSetStepBudget(10000);
  Shown().clear();
  AddScript(u"again", u"again()");
  ASSERT_TRUE(ScriptsCompileAll());
  EXPECT_NE(Run(u"repeat 100000000 again()"), u"");
  // Each script call takes one step, whichever way the call is made: the
  // limit is reached after the same number of calls.
  AddScript(u"counted", u"global.calls += 1");
  ASSERT_TRUE(ScriptsCompileAll());
  const std::pair<int, double> limits[] = {{2, 0}, {3, 1}, {50, 24}};
  for (auto [budget, calls] : limits) {
    ExecuteSetStepBudget(budget);
    Shown().clear();
    EXPECT_NE(Run(u"global.calls = 0; repeat 1000 counted()").find(u"Step limit reached."), std::u16string::npos);
    ExecuteSetStepBudget(0);
    RValue v;
    ASSERT_TRUE(GlobalVarGet(VarNameIndex(u"calls"), 0, v));
    EXPECT_EQ(v.val, calls) << budget;
  }
}

TEST_F(Compiler, HugeRepetitionIsAnError) {
  EXPECT_NE(Run(u"n = 1000000000000; s = n * \"abc\"").find(u"Resulting string is too long."), std::u16string::npos);
}

TEST_F(Compiler, ExpressionsAndConstants) {
  EXPECT_EQ(Eval(u"c_red + 1").val, 256);
  EXPECT_EQ(Eval(u"vk_f5").val, 116);
  EXPECT_EQ(Eval(u"ev_user3").val, 13);
  EXPECT_EQ(Eval(u"ev_joystick2_button4").val, 39);
  EXPECT_EQ(Eval(u"cr_size_all").val, -22);
  EXPECT_EQ(ConstantCount(), 320);
  EXPECT_TRUE(ConstantDefine(u" two_x ", u"c_red + 1"));
  EXPECT_EQ(Eval(u"two_x").val, 256);
  EXPECT_TRUE(ConstantDefine(u"abc_text", u"\"abc\""));
  EXPECT_EQ(Eval(u"abc_text").Text(), u"abc");
  CodeSettings().DisplayErrors = false;
  EXPECT_FALSE(ConstantDefine(u"2x", u"1"));
  EXPECT_FALSE(ConstantDefine(u"bad", u"1/0"));
  EXPECT_FALSE(ConstantDefine(u"bad", u"nothing"));
  RValue v;
  EXPECT_FALSE(ConstantFind(u"bad", v));
  EXPECT_TRUE(ConstantDefine(u"c_red", u"7"));  // a later definition hides the earlier one
  EXPECT_EQ(Eval(u"c_red").val, 7);
}

TEST_F(Compiler, ResourceNamesComeBeforeConstants) {
  IdentifierLookupSet(1, [](const std::u16string& name, int32_t& index) {
    index = 3;
    return name == u"c_red";
  });
  EXPECT_EQ(Eval(u"c_red").val, 3);
  IdentifierLookupSet(1, nullptr);
  AddScript(u"scr_a", u"return 1");
  AddScript(u"scr_b", u"return 2");
  ASSERT_TRUE(ScriptsCompileAll());
  EXPECT_EQ(Eval(u"scr_b").val, 1);  // the script index, not the call index
}

// A real that carries the very bits by which compiled arithmetic says "cannot"
// is still an ordinary value: copied, stored, read back and computed with.
TEST_F(Compiler, RealWithTheCannotBitsIsAnOrdinaryValue) {
  s_self.i_vars.SetVar(VarNameIndex(u"odd"), 0, RValue(FastFail()));
  EXPECT_EQ(Run(u"var l; l = odd; copy = l; arr[1] = odd; back = arr[1]; sum = odd + 1; same = odd == odd"), u"");
  EXPECT_EQ(std::bit_cast<uint64_t>(Var(u"copy")), kFastFailBits);
  EXPECT_EQ(std::bit_cast<uint64_t>(Var(u"back")), kFastFailBits);
  EXPECT_TRUE(std::isnan(Var(u"sum")));
  EXPECT_EQ(Var(u"same"), 0);  // a NaN difference is within no tolerance
}

}  // namespace
