// Feeds arbitrary text to the compiler and runs whatever compiles, with a step
// budget. Input: the first byte picks program or expression and a setting; the
// rest up to a NUL byte is a script named `scr`, and after it the main code.
// Every input must end in a compile error or a finished (possibly failed) run.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/Data_Text.h"
#include "datafiles/Data_Structures.h"
#include "datafiles/File_Secure.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Main.h"
#include "script/Code_Script.h"
#include "script/Code_Settings.h"
#include "world/Instance_Class.h"


// Code under test may call file functions: keep them away from anything that matters.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  auto dir = std::filesystem::temp_directory_path() / ("quillon-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  SecureModeSet(true);
  CodeInitialize();
  ErrorHooks().h_dialog = [](const std::u16string&, bool) { return false; };
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t flags = data[0];
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t split = rest.find('\0');
  std::string script = split == std::string::npos ? "" : rest.substr(0, split);
  std::string main = split == std::string::npos ? rest : rest.substr(split + 1);

  // Structures made by earlier inputs would only pile up.
  DSTable<CDS_Stack>().DestroyAll();
  DSTable<CDS_Queue>().DestroyAll();
  DSTable<CDS_List>().DestroyAll();
  DSTable<CDS_Map>().DestroyAll();
  DSTable<CDS_Priority>().DestroyAll();
  DSTable<CDS_Grid>().DestroyAll();
  ErrorChannelReset();
  GlobalVarsReset();
  ScriptsClear();
  CodeSettings() = RCodeSettings();
  CodeSettings().DisplayErrors = false;
  CodeSettings().UninitializedAsZero = flags & 2;
  CodeSettings().ScriptArgumentCheck = flags & 4;

  if (!script.empty()) {
    auto s = std::make_unique<CScript>();
    s->s_text = Latin1ToUtf16(script);
    ScriptAdd(u"scr", std::move(s));
    if (!ScriptsCompileAll()) return 0;
  }
  CCode code;
  code.Create(Latin1ToUtf16(main), flags & 1);
  if (!code.Compile()) return 0;
  CInstance self;
  self.i_id = 100000;
  RValue value;
  ExecuteSetStepBudget(20000);
  ExecuteCodeReport(&self, &self, &code, value);
  ExecuteSetStepBudget(0);
  return 0;
}
