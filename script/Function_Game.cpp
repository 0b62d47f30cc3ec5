// execute_string, execute_file and the variable_* functions.
#include "script/Function_Game.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "data/Data_Text.h"
#include "platform/Platform_Path.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Code_Script.h"
#include "script/Code_Variable.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"
#include "script/Variable_Main.h"

namespace {

// ---- dynamic code ----

// The executed code sees the values after the text as argument0, argument1,
// ...; the caller's own arguments come back afterwards. argument_count and
// the running script's name stay those of the caller.
class CArgumentSwap {
 public:
  // Saves all MAX_ARGUMENTS slots, then fills them from values and pads the rest with 0. A count
  // of zero or less zeroes every slot, and values past MAX_ARGUMENTS are dropped. i_argWrites is
  // raised here and again on restore, so each rewrite of the slots is counted.
  CArgumentSwap(const RValue* values, int count) : a_slots(ScriptArgs()) {
    for (int i = 0; i < MAX_ARGUMENTS; ++i) {
      a_saved[i] = a_slots[i];
      if (i < count) a_slots[i] = values[i];
      else a_slots[i].SetReal(0);
    }
    ++Interpreter().i_argWrites;
  }
  // Runs on every return from ExecuteText, including the compile failure, so the caller's
  // arguments are back before control returns.
  ~CArgumentSwap() {
    for (int i = 0; i < MAX_ARGUMENTS; ++i) a_slots[i] = std::move(a_saved[i]);
    ++Interpreter().i_argWrites;
  }
  // A copy would write the same saved values back twice.
  CArgumentSwap(const CArgumentSwap&) = delete;
  CArgumentSwap& operator=(const CArgumentSwap&) = delete;

 private:
  RValue* a_slots;
  RValue a_saved[MAX_ARGUMENTS];
};

void ExecuteText(CInstance* self, CInstance* other, const std::u16string& text, const char16_t* failure, int argc,
                 RValue* args, RValue& result) {
  // args[0] is the text itself, so the code's argument0 is the caller's second value.
  CArgumentSwap swap(args + 1, argc - 1);
  CCode code;
  code.Create(text, false);
  // When compiling fails, the message is shown after the failure prefix, the error flag is cleared
  // and result is left untouched.
  if (!code.Compile()) {
    ErrorShow(failure + ErrorMessage(), false);
    ErrorClearFlag();
    return;
  }
  ExecuteCodeReport(self, other, &code, result);
}

void FExecuteString(CInstance* self, CInstance* other, int argc, RValue* args, RValue& result) {
  if (argc == 0) return;
  // A first argument that is not a string runs empty text.
  ExecuteText(self, other, args[0].IsString() ? args[0].Text() : kEmptyText, u"COMPILATION ERROR in string to be executed\r", argc, args, result);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a plain file is accepted.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file's lines, each ended by a carriage return, the line break of game code.
std::u16string ReadCodeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string raw = TextFromFileBytes(bytes);
  std::u16string text;
  // Each break is replaced one for one, or two for one for CR LF, so only the added final CR can
  // make the text longer than raw.
  text.reserve(raw.size() + 1);
  size_t i = 0;
  while (i < raw.size()) {
    // CR LF, LF and CR each end a line and become one CR, and the last line gets one too: "a", CR
    // LF, "b", LF reads as "a", CR, "b", CR. An empty file gives empty text.
    size_t end = raw.find_first_of(u"\r\n", i);
    if (end == std::u16string::npos) end = raw.size();
    text.append(raw, i, end - i);
    text += u'\r';
    if (end < raw.size() && raw[end] == u'\r' && end + 1 < raw.size() && raw[end + 1] == u'\n') ++end;
    i = end + 1;
  }
  return text;
}

void FExecuteFile(CInstance* self, CInstance* other, int argc, RValue* args, RValue& result) {
  if (argc == 0) return;
  // Only plain files: a device or a pipe could be read for ever.
  std::string path = PathFromGame(args[0].IsString() ? args[0].Text() : kEmptyText);
  // The path is checked after PathFromGame resolves it; a missing path, a directory or a device
  // reports an error and runs nothing.
  if (!IsRegularFile(path)) return ReportError("Trying to execute non-existing file.");
  ExecuteText(self, other, ReadCodeFile(path), u"COMPILATION ERROR in file to be executed\r", argc, args, result);
}

// ---- variables by name ----

int32_t NameIndex(const RValue& name) { return VarNameIndex(name.IsString() ? name.Text() : kEmptyText); }

// The combined index of one or two array indices, or -1 after reporting.
int32_t ArrayIndex(const RValue* indices, int count) {
  // Each index is rounded half to even and must lie in 0..ARRAY_ROW-1; the negated test also
  // rejects NaN. Two indices combine as first*ARRAY_ROW + second, so 2 and 5 give 2*ARRAY_ROW + 5,
  // and no indices give 0.
  int32_t combined = 0;
  for (int k = 0; k < count; ++k) {
    double i = RoundHalfEven(indices[k].val);
    if (!(i >= 0 && i < ARRAY_ROW)) {
      ReportError("Array index >= 32000");
      return -1;
    }
    combined = combined * ARRAY_ROW + static_cast<int32_t>(i);
  }
  return combined;
}

bool SelfGet(CInstance* self, int32_t ind, int32_t arrind, RValue& value) {
  // A null self counts as a missing variable.
  return self && InstanceVarGet(self, ind, arrind, value);
}

// The handlers come in one family per place and dimension: `Dims` array
// indices follow the name, and a setter's value comes last.
template <int Dims>
void GlobalGet(CInstance*, CInstance*, int, RValue* args, RValue& result) {
  int32_t arrind = ArrayIndex(args + 1, Dims);
  // A variable that does not exist reads as 0; after a bad index the result stays as it was.
  if (arrind >= 0 && !GlobalVarGet(NameIndex(args[0]), arrind, result)) result.SetReal(0);
}

template <int Dims>
void GlobalSet(CInstance*, CInstance*, int, RValue* args, RValue&) {
  int32_t arrind = ArrayIndex(args + 1, Dims);
  // The value follows the Dims indices, at args[Dims + 1].
  if (arrind >= 0) GlobalVarSet(NameIndex(args[0]), arrind, args[Dims + 1]);
}

template <int Dims>
void LocalGet(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
  int32_t arrind = ArrayIndex(args + 1, Dims);
  if (arrind >= 0 && !SelfGet(self, NameIndex(args[0]), arrind, result)) result.SetReal(0);
}

template <int Dims>
void LocalSet(CInstance* self, CInstance*, int, RValue* args, RValue&) {
  int32_t arrind = ArrayIndex(args + 1, Dims);
  // Without a self instance the value is dropped.
  if (arrind >= 0 && self) InstanceVarSet(self, NameIndex(args[0]), arrind, args[Dims + 1]);
}

void FGlobalExists(CInstance*, CInstance*, int, RValue* args, RValue& result) {
  RValue value;
  // Only element 0 is looked up.
  result.SetReal(GlobalVarGet(NameIndex(args[0]), 0, value) ? 1 : 0);
}

void FLocalExists(CInstance* self, CInstance*, int, RValue* args, RValue& result) {
  int32_t ind = NameIndex(args[0]);
  RValue value;
  // Indices up to VAR_BUILTIN_LAST name built-in variables, which exist whenever BuiltinVarGet has
  // an entry, whatever the instance; any other name must be set on self.
  bool exists = ind <= VAR_BUILTIN_LAST ? BuiltinVarGet(ind) != nullptr : SelfGet(self, ind, 0, value);
  result.SetReal(exists ? 1 : 0);
}

}  // namespace

void RegisterGameFunctions() {
  // -1 lets these take any count: the handlers return at once when they get no arguments, and
  // values after the first become the code's arguments.
  FunctionRegister(u"execute_string", FExecuteString, -1);
  FunctionRegister(u"execute_file", FExecuteFile, -1);
  FunctionRegister(u"variable_global_exists", FGlobalExists, 1);
  FunctionRegister(u"variable_local_exists", FLocalExists, 1);
  FunctionRegister(u"variable_global_get", GlobalGet<0>, 1);
  FunctionRegister(u"variable_global_array_get", GlobalGet<1>, 2);
  FunctionRegister(u"variable_global_array2_get", GlobalGet<2>, 3);
  FunctionRegister(u"variable_local_get", LocalGet<0>, 1);
  FunctionRegister(u"variable_local_array_get", LocalGet<1>, 2);
  FunctionRegister(u"variable_local_array2_get", LocalGet<2>, 3);
  FunctionRegister(u"variable_global_set", GlobalSet<0>, 2);
  FunctionRegister(u"variable_global_array_set", GlobalSet<1>, 3);
  FunctionRegister(u"variable_global_array2_set", GlobalSet<2>, 4);
  FunctionRegister(u"variable_local_set", LocalSet<0>, 2);
  FunctionRegister(u"variable_local_array_set", LocalSet<1>, 3);
  FunctionRegister(u"variable_local_array2_set", LocalSet<2>, 4);
  RegisterSystemFunctions();
}
