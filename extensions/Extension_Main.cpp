/*
 * Holds the run-time state of all extension packages in one static RState and takes it through
 * ordered stages. ExtensionsAdopt installs the packages and indexes their functions by name and by
 * id. ExtensionsExtract, which needs the folders vector sized by Adopt, writes files under a
 * temporary folder and splits script files into per-function source. ExtensionsPrepare then uses
 * those folders and that source to define constants, define native functions and compile script
 * functions. RunLifeCycle calls each file's init or final function, and ExtensionCall sends an id
 * either to compiled code or to a native definition. REntry points into the package vectors, so
 * they must not be resized after adoption.
 */
#include "extensions/Extension_Main.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <unordered_map>

#include "data/Data_Text.h"
#include "datafiles/File_Secure.h"
#include "extensions/Support_DLL.h"
#include "script/Code_Constant.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Code_Script.h"
#include "world/Instance_Class.h"

namespace fs = std::filesystem;

namespace {

// Ids above this would leave the 32-bit call index space.
constexpr int32_t kMaxId = std::numeric_limits<int32_t>::max() - FUNC_EXTENSION_FIRST;
const std::u16string kSecureMessage = u"In secure mode you cannot use extension packages.";

// dll_id stays -1 when no native definition exists, and code is set only for compiled script
// functions.
struct REntry {
  const CExtensionFunction* function = nullptr;  // the first one with this id
  int32_t dll_id = -1;
  std::unique_ptr<CCode> code;
};

// highest is the largest accepted id, or -1 with none, and lets ExtensionCall reject ids without a
// map lookup.
struct RState {
  std::vector<CExtensionPackage> packages;
  std::vector<std::string> folders;  // native folder of each package ("" when refused)
  std::unordered_map<std::u16string, int32_t> by_name;
  std::unordered_map<int32_t, REntry> entries;
  int32_t highest = -1;
};
RState& State() {
  static RState s;
  return s;
}

// A relative name that stays below its base: "\" and "/" both separate, and
// no part may be "..". The result uses "/".
bool SafeRelative(const std::u16string& name, std::string& out) {
  // An empty name or one holding a NUL character is refused.
  if (name.empty() || name.find(u'\0') != std::u16string::npos) return false;
  std::u16string unified = name;
  for (char16_t& c : unified)
    if (c == u'\\') c = u'/';
  // A name starting with a separator is absolute and is refused.
  if (unified.front() == u'/') return false;
  out.clear();
  size_t start = 0;
  // The <= lets the part after the last separator be handled. For "a\\./b/", the parts are "a",
  // ".", "b" and "", which gives "a/b".
  while (start <= unified.size()) {
    size_t end = unified.find(u'/', start);
    if (end == std::u16string::npos) end = unified.size();
    std::u16string part = unified.substr(start, end - start);
    if (part == u"..") return false;
    if (!part.empty() && part != u".") {
      if (!out.empty()) out += '/';
      out += Utf16ToUtf8(part);
    }
    start = end + 1;
  }
  // A name made only of "." parts and separators yields nothing and is refused.
  return !out.empty();
}

// Written beside the target and renamed over it: a library of the same name
// that is loaded already keeps its own file, where writing in place would
// change the code under it.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  // Errors here are ignored; a failed write later simply leaves no file.
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // When flushing fails, the partial file is removed and the target is left untouched.
    if (!out.flush()) {
      out.close();
      fs::remove(part, ec);
      return;
    }
  }
  fs::rename(part, path, ec);
  // When the rename fails, the target keeps its old contents and the temporary file is removed.
  if (ec) fs::remove(part, ec);
}

std::u16string Trim(const std::u16string& s) {
  size_t b = s.find_first_not_of(u' ');
  if (b == std::u16string::npos) return {};
  size_t e = s.find_last_not_of(u' ');
  return s.substr(b, e - b + 1);
}

// Splits a script file into its `#define` sections and hands each function of
// the file the text of the section with its external name. A carriage return,
// a line feed or both end a line; lines are joined again with CR LF.
void SplitScriptFile(CExtensionFile& file) {
  const std::vector<uint8_t>& bytes = file.s_data.s_data;
  // Each byte becomes one character.
  std::u16string text = Latin1ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::vector<std::u16string> lines;
  std::u16string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(std::move(line));
      line.clear();
      // CR LF counts as one break, so "a\r\n\rb" gives the lines "a", "" and "b".
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      line += c;
    }
  }
  // The last line is kept even when it is empty.
  lines.push_back(std::move(line));

  std::unordered_map<std::u16string, std::u16string> sections;
  std::u16string* current = nullptr;
  bool first_line = false;
  for (const std::u16string& l : lines) {
    // Only lines that begin with "#define" start a section; the rest of the line, trimmed, names
    // it. For "#define  foo ", the name is "foo". Lines before the first section are dropped.
    if (l.compare(0, 7, u"#define") == 0) {
      current = &sections[Trim(l.substr(7))];
      // A repeated name empties its section, so the later section replaces the earlier one.
      current->clear();
      first_line = true;
    } else if (current) {
      if (!first_line) *current += u"\r\n";
      *current += l;
      first_line = false;
    }
  }
  for (CExtensionFunction& f : file.s_functions) {
    auto it = sections.find(f.s_extname);
    // A function with no matching section keeps whatever s_script it had.
    if (it != sections.end()) f.s_script = it->second;
  }
}

// Runs the initialisation or finalisation functions of every file.
bool RunLifeCycle(bool init) {
  RState& s = State();
  for (const CExtensionPackage& p : s.packages) {
    for (const CExtensionFile& file : p.s_includes) {
      const std::u16string& name = init ? file.s_init : file.s_final;
      if (name.empty()) continue;
      // Secure mode is checked only when a file names a function to run.
      if (SecureMode()) {
        ErrorShow(kSecureMessage, true);
        return false;
      }
      const CExtensionFunction* found = nullptr;
      // The function is looked up by its script name, and only among the functions of the same
      // file.
      for (const CExtensionFunction& f : file.s_functions)
        if (f.s_name == name) {
          found = &f;
          break;
        }
      if (!found) {
        ErrorShow((init ? u"Could not locate initialization function " : u"Could not locate finalization function ") +
                      name,
                  true);
        return false;
      }
      // A fresh instance serves as both self and other, and no arguments are passed.
      CInstance temp;
      temp.Create(0, 0, 0, 0);
      RValue result;
      RValue args[MAX_ARGUMENTS];
      if (!ExtensionCall(found->s_id, &temp, &temp, result, args, 0)) {
        // The first failure is shown and stops the run, so the files after it are not run.
        ErrorShow(ErrorMessage(), true);
        ErrorClearFlag();
        return false;
      }
    }
  }
  return true;
}

int32_t HookFind(const std::u16string& name) { return ExtensionFind(name); }
int32_t HookArgCount(int32_t id) { return ExtensionArgCount(id); }
bool HookCall(int32_t id, CInstance* self, CInstance* other, int argc, RValue* args, RValue& result) {
  return ExtensionCall(id, self, other, result, args, argc);
}

}  // namespace

void ExtensionsAdopt(std::vector<CExtensionPackage> packages) {
  RState& s = State();
  // Resetting the state destroys compiled code and name entries from any earlier packages.
  s = RState();
  s.packages = std::move(packages);
  s.folders.assign(s.packages.size(), std::string());
  for (const CExtensionPackage& p : s.packages)
    for (const CExtensionFile& file : p.s_includes)
      for (const CExtensionFunction& f : file.s_functions) {
        // Such functions are left out entirely, so they cannot be found by name either.
        if (f.s_id < 0 || f.s_id > kMaxId) continue;  // could never be called
        // When several functions share a name, the first one keeps it.
        s.by_name.try_emplace(f.s_name, f.s_id);
        REntry& e = s.entries[f.s_id];
        if (!e.function) e.function = &f;
        if (f.s_id > s.highest) s.highest = f.s_id;
      }
}

const std::vector<CExtensionPackage>& ExtensionPackages() { return State().packages; }

void ExtensionsExtract(const std::string& temp_folder) {
  RState& s = State();
  for (size_t i = 0; i < s.packages.size(); ++i) {
    CExtensionPackage& p = s.packages[i];
    std::string folder;
    // A package without a folder name keeps its files in the temporary folder itself.
    bool usable = !temp_folder.empty() && (p.s_folder.empty() || SafeRelative(p.s_folder, folder));
    if (usable) {
      s.folders[i] = folder.empty() ? temp_folder : temp_folder + "/" + folder;
      std::error_code ec;
      fs::create_directories(s.folders[i], ec);
    }
    for (CExtensionFile& file : p.s_includes) {
      if (file.s_kind == 2) {
        SplitScriptFile(file);
      } else if (usable && (file.s_kind == 1 || file.s_kind == 4)) {
        std::string name;
        if (SafeRelative(file.s_filename, name)) WriteFile(s.folders[i] + "/" + name, file.s_data.s_data);
      }
      // The bytes are dropped for every file, whether or not they were written, so extracting a
      // second time has nothing left to write.
      file.s_data.Clear();  // written out or split: the bytes are not needed again
    }
  }
}

bool ExtensionsPrepare() {
  RState& s = State();
  // All constants of all packages are defined before any function is compiled.
  for (const CExtensionPackage& p : s.packages)
    for (const CExtensionFile& file : p.s_includes)
      for (const CExtensionConstant& c : file.s_constants) ConstantDefine(c.s_name, c.s_value);

  for (size_t i = 0; i < s.packages.size(); ++i) {
    CExtensionPackage& p = s.packages[i];
    for (CExtensionFile& file : p.s_includes) {
      for (CExtensionFunction& f : file.s_functions) {
        auto it = s.entries.find(f.s_id);
        // Only the function recorded first for an id is prepared; later functions with the same id
        // are skipped.
        if (it == s.entries.end() || it->second.function != &f) continue;
        REntry& e = it->second;
        if (file.s_kind == 1) {
          std::string name;
          // A library whose folder or name was refused is not looked for elsewhere.
          if (s.folders[i].empty() || !SafeRelative(file.s_filename, name)) continue;
          int32_t types[17];
          // Type 1 becomes a string and every other value a real.
          for (int k = 0; k < 17; ++k) types[k] = f.s_argtype[k] == 1 ? EXTERNAL_STRING : EXTERNAL_REAL;
          // A failed definition leaves dll_id at -1 without a message, and a call then yields 0.
          // ExternalDefine refuses a negative argument count, so such functions end up this way.
          e.dll_id = ExternalDefine(Utf8ToUtf16(s.folders[i] + "/" + name), f.s_extname,
                                    f.s_kind == 12 ? EXTERNAL_CDECL : EXTERNAL_STDCALL,
                                    f.s_returntype == 1 ? EXTERNAL_STRING : EXTERNAL_REAL, types, f.s_argcount);
        } else if (file.s_kind == 2 && !f.s_script.empty()) {
          auto code = std::make_unique<CCode>();
          // The source is moved into the code object, and the emptied field is then cleared.
          code->Create(std::move(f.s_script), false);
          f.s_script.clear();
          if (!code->Compile()) {
            // The first compile error stops the whole stage, and the functions after it stay
            // uncompiled.
            ErrorShow(u"COMPILATION ERROR in extension package " + p.s_name + u"\r" + ErrorMessage(), true);
            ErrorClearFlag();
            return false;
          }
          e.code = std::move(code);
        }
      }
    }
  }
  return true;
}

bool ExtensionsInit() { return RunLifeCycle(true); }
bool ExtensionsFinal() { return RunLifeCycle(false); }

void ExtensionsClear() { State() = RState(); }

int32_t ExtensionFind(const std::u16string& name) {
  const RState& s = State();
  auto it = s.by_name.find(name);
  return it == s.by_name.end() ? -1 : it->second;
}

int32_t ExtensionArgCount(int32_t id) {
  const RState& s = State();
  auto it = s.entries.find(id);
  return it == s.entries.end() ? -100 : it->second.function->s_argcount;
}

std::u16string ExtensionName(int32_t id) {
  const RState& s = State();
  auto it = s.entries.find(id);
  return it == s.entries.end() ? std::u16string() : it->second.function->s_name;
}

bool ExtensionCall(int32_t id, CInstance* self, CInstance* other, RValue& result, RValue* args, int argc) {
  RState& s = State();
  // Negative ids and ids above the highest accepted one return false without touching the result.
  if (id < 0 || id > s.highest) return false;
  if (SecureMode()) {
    // In secure mode the error is recorded for the caller rather than shown.
    ErrorClearFlag();
    ErrorRecord(nullptr, 0, kSecureMessage);
    return false;
  }
  auto it = s.entries.find(id);
  CCode* code = it == s.entries.end() ? nullptr : it->second.code.get();
  if (!code) {
    // An id with no compiled code goes to the native call, and an id with no entry passes -1,
    // which yields 0. Both cases return true.
    ExternalCall(it == s.entries.end() ? -1 : it->second.dll_id, argc, args, result);
    return true;
  }
  // The function sees its arguments in the argument slots; the count and the
  // name of the calling script stay as they are.
  if (argc < 0) argc = 0;
  if (argc > MAX_ARGUMENTS) argc = MAX_ARGUMENTS;
  RValue slots[MAX_ARGUMENTS];
  // The arguments are copied into a local array, so the callee can change its slots without
  // touching the caller's array.
  for (int i = 0; i < argc; ++i) slots[i] = args[i];
  RValue* saved = Interpreter().i_call.c_args;
  Interpreter().i_call.c_args = slots;
  // The result defaults to 0 when the code sets none.
  result.SetReal(0);
  bool ok = ExecuteCodeValue(self, other, code, result);
  // The caller's argument slots are restored before the error check, whether or not the call
  // succeeded.
  Interpreter().i_call.c_args = saved;
  if (!ok) ErrorSetMessage(u"In extension function " + it->second.function->s_name + u":\r" + ErrorMessage());
  return ok;
}

void ExtensionsInstallHooks() { ExtensionHooks() = RExtensionHooks{HookFind, HookArgCount, HookCall}; }
