// Native calls: definitions, the conversions both ways, the fixed-count forms,
// freeing a library, and the refusals and messages for bad definitions.
#include "Extension_Fixture.h"

namespace {

// One snippet and its expected result; a null text means a real equal to real is expected.
struct RCase {
  const char* code;
  double real;         // expected when `text` is null
  const char* text;    // expected string result
};

// external_define0 to external_define4 take the argument types and then the result type, while
// external_define5 and external_define8 take only the result type. The expected reals fit a sum of
// each argument times its position: qt_weigh5(1, 2, 3, 4, 5) is 1 + 4 + 9 + 16 + 25 = 55, and
// qt_weigh8 with a last 2 is 28 + 16 = 44.
TEST_F(ExtensionTest, NativeFunctionsTakeAndGiveRealsAndStrings) {
  const RCase cases[] = {
      {"return external_call(external_define(\"LIB\", \"qt_add\", dll_cdecl, ty_real, 2, ty_real, ty_real), 2.5, 4)",
       6.5, nullptr},
      {"return external_call(external_define(\"LIB\", \"qt_add\", dll_stdcall, ty_real, 2, ty_real, ty_real), -1, 1.25)",
       0.25, nullptr},
      {"return external_call0(external_define0(\"LIB\", \"qt_answer\", ty_real))", 42, nullptr},
      {"return external_call2(external_define2(\"LIB\", \"qt_concat\", ty_string, ty_string, ty_string), \"ab\", \"cd\")",
       0, "abcd"},
      {"return external_call4(external_define4(\"LIB\", \"qt_mixed\", ty_real, ty_string, ty_real, ty_string, ty_string),"
       " 1.5, \"x\", -2, \"yz\")",
       0, "1.5|x|-2|yz"},
      // Text beyond ASCII goes out and comes back unchanged.
      {"return external_call1(external_define1(\"LIB\", \"qt_echo\", ty_string, ty_string), \"d\u00e9j\u00e0 \u20ac\")", 0,
       "d\u00e9j\u00e0 \u20ac"},
      // A real given for a string argument passes the real's text field: empty here.
      {"return external_call1(external_define1(\"LIB\", \"qt_length\", ty_string, ty_real), 12345)", 0, nullptr},
      {"return external_call1(external_define1(\"LIB\", \"qt_length\", ty_string, ty_real), \"four\")", 4, nullptr},
      {"return external_call0(external_define0(\"LIB\", \"qt_null\", ty_string))", 0, ""},
      {"return external_call5(external_define5(\"LIB\", \"qt_weigh5\", ty_real), 1, 2, 3, 4, 5)", 55, nullptr},
      {"return external_call8(external_define8(\"LIB\", \"qt_weigh8\", ty_real), 1, 1, 1, 1, 1, 1, 1, 2)", 44, nullptr},
      {"return external_call(external_define(\"LIB\", \"qt_weigh5\", dll_cdecl, ty_real, 5, 0, 0, 0, 0, 0),"
       " 0, 0, 0, 0, 1)",
       5, nullptr},
      {"return external_call(external_define(\"LIB\", \"qt_weigh16\", dll_cdecl, ty_real, 11, 0, 0, 0, 0, 0, 0, 0, 0,"
       " 0, 0, 0), 1)",
       0, nullptr},  // 11 declared, 1 given: not called
  };
  for (const RCase& c : cases) {
    // Run puts the library path in place of LIB, and any compile or run failure fails the test.
    RValue v = Run(c.code);
    if (c.text) {
      EXPECT_TRUE(v.IsString()) << c.code;
      EXPECT_EQ(Utf16ToUtf8(v.Text()), c.text) << c.code;
    } else {
      EXPECT_TRUE(v.IsReal()) << c.code;
      EXPECT_EQ(v.val, c.real) << c.code;
    }
  }
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(ExtensionTest, SixteenArgumentsArriveInOrder) {
  // Game code cannot pass 16 values after the id (a call takes at most 16
  // arguments); extension packages call with up to 16.
  int32_t types[16] = {};
  int32_t id = ExternalDefine(Utf8ToUtf16(kNativeLibrary), u"qt_weigh16", EXTERNAL_CDECL, EXTERNAL_REAL, types, 16);
  ASSERT_GE(id, 0);
  RValue args[16];
  for (RValue& a : args) a = RValue(1.0);
  args[15] = RValue(100.0);
  // The result starts as a string, so the check after the call shows it was replaced by a real.
  RValue result(u"old");
  ExternalCall(id, 16, args, result);
  EXPECT_TRUE(result.IsReal());
  // Fifteen ones give 1 + 2 + ... + 15 = 120, and 100 in the sixteenth place adds 16 × 100 = 1600.
  EXPECT_EQ(result.val, 120 + 1600);
  // Fifteen values for a sixteen-argument definition: the function is not called and the result is
  // 0.
  ExternalCall(id, 15, args, result);
  EXPECT_EQ(result.val, 0);

  // Shapes the call mechanism does not take are refused at definition.
  int32_t many[17] = {};
  // Seventeen types and a negative count are both refused with -1.
  EXPECT_EQ(ExternalDefine(Utf8ToUtf16(kNativeLibrary), u"qt_weigh16", EXTERNAL_CDECL, EXTERNAL_REAL, many, 17), -1);
  EXPECT_EQ(ExternalDefine(Utf8ToUtf16(kNativeLibrary), u"qt_weigh16", EXTERNAL_CDECL, EXTERNAL_REAL, many, -1), -1);
  many[4] = EXTERNAL_STRING;
  // A string type in the fifth place is refused, since functions with more than four arguments
  // cannot take strings.
  EXPECT_EQ(ExternalDefine(Utf8ToUtf16(kNativeLibrary), u"qt_weigh5", EXTERNAL_CDECL, EXTERNAL_REAL, many, 5), -1);

  CCode code;
  // The id plus sixteen values makes seventeen arguments, one more than a call takes, so compiling
  // fails; ErrorClearFlag clears the error it left.
  code.Create(u"external_call(" + Utf8ToUtf16(std::to_string(id)) + u", 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1)", false);
  EXPECT_FALSE(code.Compile());
  ErrorClearFlag();
}

// Each snippet's value and the messages it showed: wrong counts to external_define and a string
// among five arguments return 0, a library or symbol that cannot be loaded returns -1, and calls
// to unknown ids or with no id return 0 without a message.
TEST_F(ExtensionTest, BadDefinitionsReportAndReturnTheirResult) {
  const struct {
    const char* code;
    double result;
    const char* message;  // null: none
  } cases[] = {
      {"return external_define(\"LIB\", \"qt_add\", 0, 0, 2, 0)", 0, "Wrong number of arguments to external_define()"},
      {"return external_define(\"LIB\", \"qt_add\", 0, 0)", 0, "Wrong number of arguments to external_define()"},
      {"return external_define(\"a.dll\", \"f\", dll_cdecl, ty_real, 5, ty_real, ty_real, ty_string, ty_real, ty_real)",
       0, "DLL functions with more than 4 arguments cannot have string arguments"},
      {"return external_define(\"no_such_library.dll\", \"f\", 0, 0, 0)", -1, "Error defining an external function."},
      {"return external_define(\"/no/such/folder/lib.so\", \"f\", 0, 0, 0)", -1, "Error defining an external function."},
      {"return external_define0(\"LIB\", \"qt_not_exported\", ty_real)", -1, "Error defining an external function."},
      // A name that a shell would act on is only ever a file name to the loader.
      {"return external_define0(\"x.dll; touch pwned\", \"f\", ty_real)", -1, "Error defining an external function."},
      {"return external_define0(\"\", \"f\", ty_real)", -1, "Error defining an external function."},
      {"return external_call(123456)", 0, nullptr},
      {"return external_call(-1, 2)", 0, nullptr},
      {"return external_call()", 0, nullptr},
  };
  for (const auto& c : cases) {
    RValue v = Run(c.code);
    EXPECT_EQ(v.val, c.result) << c.code;
    std::vector<std::string> seen = TakeMessages();
    if (c.message) {
      ASSERT_EQ(seen.size(), 1u) << c.code;
      EXPECT_EQ(seen[0], c.message) << c.code;
    } else {
      EXPECT_TRUE(seen.empty()) << c.code;
    }
  }
  // No file named pwned appears in the working folder.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

// qt_calls reads how many times qt_record has run; the calls with zero, two and three values must
// leave that count unchanged, while a call with one value raises it by 1 and returns the new
// count.
TEST_F(ExtensionTest, WrongArgumentCountsDoNotReachTheLibrary) {
  // Globals set by one Run stay for the next, so later snippets use the two ids.
  Run("global.rec = external_define1(\"LIB\", \"qt_record\", ty_real, ty_real);"
      "global.count = external_define0(\"LIB\", \"qt_calls\", ty_real)");
  double before = Run("return external_call0(global.count)").val;
  EXPECT_EQ(Run("return external_call(global.rec)").val, 0);
  EXPECT_EQ(Run("return external_call(global.rec, 1, 2)").val, 0);
  EXPECT_EQ(Run("return external_call3(global.rec, 1, 2, 3)").val, 0);
  EXPECT_EQ(Run("return external_call0(global.count)").val, before);
  EXPECT_EQ(Run("return external_call1(global.rec, 7)").val, before + 1);
  EXPECT_TRUE(TakeMessages().empty());
}

// Both spellings find the same file regardless of case, so the two ids share one dll_handle.
// Freeing under a third spelling clears the handle, after which both ids return 0.
TEST_F(ExtensionTest, WindowsNamesFindTheLibraryOnceAndFreeingStopsItsIds) {
  // "quillon_test_native.dll" stands for libquillon_test_native.so in the search folder.
  int32_t types[1] = {EXTERNAL_REAL};
  int32_t a = ExternalDefine(u"quillon_test_native.dll", u"qt_record", EXTERNAL_CDECL, EXTERNAL_REAL, types, 1);
  int32_t b = ExternalDefine(u"QUILLON_TEST_NATIVE.DLL", u"qt_record", EXTERNAL_CDECL, EXTERNAL_REAL, types, 1);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(ExternalDefinition(a)->dll_handle, ExternalDefinition(b)->dll_handle);
  std::string ids = std::to_string(a) + ", " + std::to_string(b);
  EXPECT_GT(Run("return external_call1(" + std::to_string(a) + ", 0)").val, 0);
  EXPECT_GT(Run("return external_call1(" + std::to_string(b) + ", 0)").val, 0);

  Run("external_free(\"Quillon_Test_Native.dll\")");
  EXPECT_EQ(ExternalDefinition(a)->dll_handle, nullptr);
  EXPECT_EQ(Run("return external_call1(" + std::to_string(a) + ", 0)").val, 0);
  EXPECT_EQ(Run("return external_call1(" + std::to_string(b) + ", 0)").val, 0);
  Run("external_free(\"quillon_test_native.dll\")");  // already free: nothing happens

  // Defining again loads the library anew and gives an id above b, so neither freed id is handed
  // out again.
  int32_t c = static_cast<int32_t>(
      Run("return external_define1(\"quillon_test_native.dll\", \"qt_record\", ty_real, ty_real)").val);
  EXPECT_GT(c, b);
  EXPECT_GT(Run("return external_call1(" + std::to_string(c) + ", 0)").val, 0);
  EXPECT_TRUE(TakeMessages().empty());
}

// The definition made before secure mode stays loaded; each define, call and free then returns 0
// with the same single message.
TEST_F(ExtensionTest, SecureModeRefusesEveryNativeFunction) {
  int32_t types[2] = {EXTERNAL_REAL, EXTERNAL_REAL};
  int32_t id = ExternalDefine(Utf8ToUtf16(kNativeLibrary), u"qt_add", EXTERNAL_CDECL, EXTERNAL_REAL, types, 2);
  ASSERT_GE(id, 0);
  SecureModeSet(true);
  const std::string n = std::to_string(id);
  for (const std::string& code : std::vector<std::string>{"return external_define(\"LIB\", \"qt_add\", 0, 0, 2, 0, 0)",
                           "return external_define0(\"LIB\", \"qt_answer\", 0)",
                           "return external_define5(\"LIB\", \"qt_weigh5\", 0)", "return external_call(" + n + ", 1, 2)",
                           "return external_call2(" + n + ", 1, 2)", "return external_free(\"LIB\")"}) {
    EXPECT_EQ(Run(code).val, 0) << code;
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"In secure mode you cannot use DLLs"}) << code;
  }
  EXPECT_NE(ExternalDefinition(id)->dll_handle, nullptr);  // external_free was refused
}

}  // namespace
