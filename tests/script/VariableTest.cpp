// Variable lists, globals and their saved forms.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/Data_Stream.h"
#include "script/Code_Settings.h"
#include "script/Code_Variable.h"

namespace {

TEST(VariableList, ArraysAndSimpleValueShareElementZero) {
  CodeSettings() = RCodeSettings();
  CVariableList list;
  RValue v;
  list.SetVar(100001, 0, RValue(7.0));
  ASSERT_TRUE(list.GetVar(100001, 0, v));
  EXPECT_EQ(v.val, 7);
  list.SetVar(100002, 5 * 32000 + 3, RValue(1.0));
  EXPECT_TRUE(list.GetVar(100002, 5 * 32000 + 0, v));  // inside the row: 0
  EXPECT_EQ(v.val, 0);
  EXPECT_FALSE(list.GetVar(100002, 2 * 32000, v));  // row 2 exists but is empty
  EXPECT_FALSE(list.GetVar(100002, 6 * 32000, v));
  EXPECT_FALSE(list.GetVar(100003, 0, v));
}

TEST(VariableList, UninitializedAsZeroKeepsTheText) {
  CodeSettings() = RCodeSettings();
  CodeSettings().UninitializedAsZero = true;
  CVariableList list;
  RValue v(u"old");
  EXPECT_TRUE(list.GetVar(100009, 0, v));
  EXPECT_EQ(v.Kind(), VALUE_REAL);
  EXPECT_EQ(v.val, 0);
  EXPECT_EQ(v.Text(), u"old");
  CodeSettings() = RCodeSettings();
}

TEST(VariableList, ManyVariablesAreFoundAfterTheListGrows) {
  CVariableList list;
  for (int i = 0; i < 500; ++i) list.SetVar(100000 + i * 7, 0, RValue(double(i)));
  for (int i = 0; i < 500; ++i) {
    RValue v;
    ASSERT_TRUE(list.GetVar(100000 + i * 7, 0, v));
    EXPECT_EQ(v.val, i);
  }
  CVariableList copy;
  copy.Assign(list);
  RValue v;
  EXPECT_TRUE(copy.GetVar(100000 + 499 * 7, 0, v));
  EXPECT_EQ(copy.Count(), 500);
}

TEST(VariableList, SavedFormRoundTripsRowsAndEmptyRows) {
  // Indices of names the game knows: a saved index that names no variable is refused.
  const int32_t first = VarNameIndex(u"saved_first"), second = VarNameIndex(u"saved_second");
  CVariableList list;
  list.SetVar(first, 0, RValue(u"text"));
  list.SetVar(first, 3 * 32000 + 2, RValue(2.5));
  list.SetVar(second, 4, RValue(u"x"));
  CStream s;
  list.SaveToStream(s);
  s.SetPosition(0);
  CVariableList back;
  back.LoadFromStream(s);
  EXPECT_TRUE(s.AtEnd());
  ASSERT_EQ(back.Count(), 2);
  const RVariable& a = back.At(0);
  EXPECT_EQ(a.simplevalue.Text(), u"text");
  ASSERT_EQ(a.value.size(), 4u);
  EXPECT_TRUE(a.value[1].empty());
  ASSERT_EQ(a.value[3].size(), 3u);
  EXPECT_EQ(a.value[3][2].val, 2.5);
  CStream again;
  back.SaveToStream(again);
  EXPECT_EQ(again.s_data, s.s_data);
}

// One lookup site serves many lists in turn (the same code run for each
// instance): each list must answer with its own variable, wherever it stands.
TEST(VariableList, OneCacheAcrossListsFindsEachListsOwnVariable) {
  const int32_t a = VarNameIndex(u"cache_a"), b = VarNameIndex(u"cache_b");
  CVariableList first, second, loaded;
  first.SetVar(a, 0, RValue(1.0));
  first.SetVar(b, 0, RValue(2.0));
  second.SetVar(b, 0, RValue(3.0));  // b stands first here
  second.SetVar(a, 0, RValue(4.0));
  // A damaged save can hold an index twice; the later one is the visible one.
  CStream s;
  first.SaveToStream(s);
  auto at = std::search(s.s_data.begin(), s.s_data.end(), reinterpret_cast<const uint8_t*>(&b),
                        reinterpret_cast<const uint8_t*>(&b) + 4);
  ASSERT_NE(at, s.s_data.end());
  std::copy_n(reinterpret_cast<const uint8_t*>(&a), 4, at);
  s.SetPosition(0);
  loaded.LoadFromStream(s);
  ASSERT_EQ(loaded.Count(), 2);
  // A cache belongs to one lookup site, and so to one index.
  RVarCache ca, cb;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(first.FindCached(b, cb)->simplevalue.val, 2.0);
    EXPECT_EQ(second.FindCached(b, cb)->simplevalue.val, 3.0);
    EXPECT_EQ(loaded.FindCached(b, cb), nullptr);
    EXPECT_EQ(first.FindCached(a, ca)->simplevalue.val, 1.0);
    EXPECT_EQ(loaded.FindCached(a, ca)->simplevalue.val, 2.0);
    EXPECT_EQ(second.FindCached(a, ca)->simplevalue.val, 4.0);
    EXPECT_EQ(loaded.FindCached(a, ca)->simplevalue.val, 2.0);
  }
}

TEST(VariableList, WrongVersionOrHostileCountsLeaveNothingBehind) {
  CStream s;
  s.WriteInteger(441);
  CVariableList list;
  list.SetVar(100001, 0, RValue(1.0));
  s.SetPosition(0);
  list.LoadFromStream(s);
  EXPECT_EQ(list.Count(), 0);
  CStream hostile;
  hostile.WriteInteger(440);
  hostile.WriteInteger(0x7fffffff);  // far more variables than bytes
  hostile.SetPosition(0);
  EXPECT_THROW(list.LoadFromStream(hostile), std::exception);
  EXPECT_EQ(list.Count(), 0);
}

TEST(GlobalVars, DeclareKeepsValueAndStateRoundTrips) {
  GlobalVarsReset();
  // A name the game knows: a saved variable whose index names none is refused.
  const int32_t g = VarNameIndex(u"declared_global");
  GlobalVarSet(g, 0, RValue(8.0));
  GlobalVarDeclare(g);
  RValue v;
  ASSERT_TRUE(GlobalVarGet(g, 0, v));
  EXPECT_EQ(v.val, 8);
  GlobalVarDeclare(5);  // built-ins cannot be marked
  EXPECT_FALSE(GlobalVarIsDeclared(5));
  // Names up to index 130000, as a game with that many would have.
  for (int i = 0;; ++i) {
    std::string name = "filler" + std::to_string(i);
    if (VarNameIndex(std::u16string(name.begin(), name.end())) >= 130000) break;
  }
  GlobalVarDeclare(130000);  // grows the marks
  EXPECT_TRUE(GlobalVarIsDeclared(130000));
  EXPECT_EQ(GlobalVarMarkCount(), 31000);
  CStream s;
  GlobalVarsSaveToStream(s);
  GlobalVarsReset();
  s.SetPosition(0);
  GlobalVarsLoadFromStream(s);
  EXPECT_TRUE(GlobalVarIsDeclared(130000));
  EXPECT_TRUE(GlobalVarIsDeclared(g));
  ASSERT_TRUE(GlobalVarGet(g, 0, v));
  EXPECT_EQ(v.val, 8);
  CStream wrong;
  wrong.WriteInteger(699);
  wrong.SetPosition(0);
  GlobalVarsLoadFromStream(wrong);
  EXPECT_TRUE(GlobalVarIsDeclared(130000));
  GlobalVarsReset();
}

TEST(VariableNames, IndicesAndNames) {
  BuiltinVarsRegisterAll();
  int32_t a = VarNameIndex(u"some_user_name");
  EXPECT_GE(a, 100000);
  EXPECT_EQ(VarNameIndex(u"some_user_name"), a);
  EXPECT_NE(VarNameIndex(u"Some_user_name"), a);
  EXPECT_EQ(VarNameString(a), u"some_user_name");
  EXPECT_EQ(VarNameIndex(u"x"), BuiltinVarFind(u"x"));
  EXPECT_LT(BuiltinVarFind(u"x"), 500);
  EXPECT_EQ(BuiltinVarFind(u"argument_relative"), 0);
  EXPECT_EQ(VarNameString(99999), u"<unknown built-in variable>");
  EXPECT_EQ(VarNameString(99999999), u"<unknown variable>");
}

}  // namespace

TEST(Value, CopiesShareTextAndSelfAssignmentKeepsIt) {
  RValue a(std::u16string(u"text"));
  RValue& same = a;
  a = same;
  EXPECT_TRUE(a.IsString());
  EXPECT_EQ(a.Text(), u"text");
  RValue b;
  b = a;
  a.SetReal(2);
  EXPECT_EQ(b.Text(), u"text");
  // A real keeps its old text; a moved-from value keeps its kind, not its text.
  EXPECT_TRUE(a.IsReal());
  EXPECT_EQ(a.Text(), u"text");
  RValue c(std::move(b));
  EXPECT_TRUE(b.IsString());
  EXPECT_EQ(b.Text(), u"");
  c.OwnText() += u"!";
  EXPECT_EQ(c.Text(), u"text!");
  EXPECT_EQ(a.Text(), u"text");  // the shared record was copied, not changed
}
