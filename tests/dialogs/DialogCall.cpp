/*
 * Test helpers that call a builtin script function by name, build string and number arguments,
 * queue dialog answers and collect error dialogs. Call registers all functions and sends error
 * dialogs into a list, so errors raised during a call can later be fetched with TakeErrors.
 */
#include "DialogCall.h"

#include <gtest/gtest.h>

#include "data/Data_Text.h"
#include "dialogs/Dialog_Answer.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"

namespace {
std::vector<std::string> g_errors;
bool Collect(const std::u16string& message, bool) {
  g_errors.push_back(Utf16ToUtf8(message));
  return false;
}
}  // namespace

RValue Call(const char* name, const std::vector<RValue>& args) {
  FunctionsRegisterAll();
  ErrorHooks().h_dialog = Collect;
  int index = FunctionFindBuiltin(U16(name));
  EXPECT_GE(index, 0) << name;
  RValue result;
  if (index < 0) return result;
  RValue slots[MAX_ARGUMENTS];
  int argc = 0;
  for (const RValue& v : args) slots[argc++] = v;
  FunctionTable()[size_t(index)].f_routine(nullptr, nullptr, argc, slots, result);
  return result;
}

RValue Str(const char* utf8) {
  RValue v;
  v.SetString(Utf8ToUtf16(utf8));
  return v;
}

RValue Num(double x) {
  RValue v;
  v.SetReal(x);
  return v;
}

void Answer(std::initializer_list<const char*> answers) {
  for (const char* a : answers) DialogAnswersPush(Utf8ToUtf16(a));
}

std::vector<std::string> TakeErrors() {
  std::vector<std::string> out;
  // The swap hands back the collected messages and leaves the list empty, so each message is
  // returned only once.
  out.swap(g_errors);
  return out;
}
