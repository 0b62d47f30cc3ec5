// quillon-pack check: compiles the code of a project the way loading does, with the
// project's resource names and constants defined, and reports errors by file position.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "runner/Run_Libraries.h"
#include "data/Data_Text.h"
#include "extensions/Extension_Main.h"
#include "script/Code_Constant.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Code_Script.h"
#include "script/Script_Class.h"
#include "tools/pack/Pack_Game.h"
#include "world/Instance_Class.h"

namespace fs = std::filesystem;

namespace {

// The name lookups below capture nothing, so they reach the game through this pointer. It is set
// in DefineNames and cleared in ForgetNames, and the game must outlive the check.
const CGameData* g_checked = nullptr;

template <class T>
bool FindName(const CResourceTable<T>& table, const std::u16string& name, int32_t& index) {
  for (int i = 0; i < table.Count(); ++i)
    if (table.Exists(i) && table.s_names[i] == name) {
      index = i;
      return true;
    }
  return false;
}

// Matches triggers by their constant name; triggers with an empty constant name never match.
bool TriggerConstant(const std::u16string& name, int32_t& index) {
  const auto& t = g_checked->g_triggers;
  for (int i = 0; i < t.Count(); ++i)
    if (t.Exists(i) && !t.Get(i)->i_constname.empty() && t.Get(i)->i_constname == name) {
      index = i;
      return true;
    }
  return false;
}

// Resource names resolve before constants, in the order loading installs them.
void DefineNames(const CGameData& g) {
  g_checked = &g;
  IdentifierLookupSet(0, [](const std::u16string& n, int32_t& i) { return FindName(g_checked->g_objects, n, i); });
  IdentifierLookupSet(1, [](const std::u16string& n, int32_t& i) { return FindName(g_checked->g_sprites, n, i); });
  IdentifierLookupSet(2, [](const std::u16string& n, int32_t& i) { return FindName(g_checked->g_sounds, n, i); });
  IdentifierLookupSet(3, [](const std::u16string& n, int32_t& i) { return FindName(g_checked->g_backgrounds, n, i); });
  IdentifierLookupSet(4, [](const std::u16string& n, int32_t& i) { return FindName(g_checked->g_paths, n, i); });
  IdentifierLookupSet(5, [](const std::u16string& n, int32_t& i) { return FindName(g_checked->g_fonts, n, i); });
  IdentifierLookupSet(6, [](const std::u16string& n, int32_t& i) { return FindName(g_checked->g_timelines, n, i); });
  IdentifierLookupSet(8, [](const std::u16string& n, int32_t& i) { return FindName(g_checked->g_rooms, n, i); });
  IdentifierLookupSet(9, TriggerConstant);
  ScriptsClear();
  for (int i = 0; i < g.g_scripts.Count(); ++i) {
    auto s = std::make_unique<CScript>();
    s->s_text = g.g_scripts.Exists(i) ? g.g_scripts.Get(i)->s_text : u"";
    ScriptAdd(g.g_scripts.Exists(i) ? g.g_scripts.s_names[i] : u"", std::move(s));
  }
}

void ForgetNames() {
  for (int step = 0; step < NAME_LOOKUP_STEPS; ++step)
    if (step != 7) IdentifierLookupSet(step, nullptr);
  ScriptsClear();
  ConstantsReset();
  g_checked = nullptr;
}

int NumberAfter(const std::u16string& text, const std::u16string& key, size_t& at) {
  size_t p = text.find(key, at);
  if (p == std::u16string::npos) return 0;
  p += key.size();
  int n = 0;
  while (p < text.size() && text[p] >= u'0' && text[p] <= u'9') n = n * 10 + (text[p++] - u'0');
  at = p;
  return n;
}

struct RPlace {
  int line = 1, col = 1;
  std::string message;
};

// The recorded compile error, taken apart: its line, column and plain message.
RPlace RecordedError(const CCode& code) {
  const std::u16string& m = ErrorMessage();
  RPlace place;
  size_t at = 0;
  bool program = code.i_kind == CODE_PROGRAM;
  if (program) place.line = NumberAfter(m, u"at line ", at);
  const std::u16string marker = program ? u"\rat position " : u"\r position ";
  size_t pos = m.rfind(marker);
  if (pos != std::u16string::npos) {
    place.col = NumberAfter(m, marker, pos);
    if (pos + 2 <= m.size()) place.message = Utf16ToUtf8(m.substr(pos + 2));
  }
  if (place.col < 1) place.col = 1;
  if (place.line < 1) place.line = 1;
  return place;
}

// Compiles one text; on failure returns where and why. A constant's value is worked
// out as loading does, so later code sees the constant.
std::optional<RPlace> CompileError(const std::u16string& text, int kind, const std::u16string* constant = nullptr) {
  CCode code;
  code.Create(text, kind == CODE_EXPRESSION);
  ErrorClearFlag();
  bool ok = code.Compile();
  if (ok && !ErrorFlag()) {
    if (constant) {
      CInstance temp;
      RValue value;
      ExecuteCodeValue(&temp, &temp, &code, value);
      ErrorClearFlag();
      ConstantAdd(*constant, value);
    }
    return std::nullopt;
  }
  RPlace place = RecordedError(code);
  ErrorClearFlag();
  return place;
}

// Returns an empty string when the file cannot be opened.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where a constant's value text starts in game.json: just past the first occurrence of
// the quoted value after the quoted name.
std::optional<RPlace> ValueStart(const std::string& json, const std::u16string& name, const std::u16string& value) {
  size_t at = json.find("\"" + Utf16ToUtf8(name) + "\"");
  if (at == std::string::npos) return std::nullopt;
  at = json.find("\"" + Utf16ToUtf8(value) + "\"", at);
  if (at == std::string::npos) return std::nullopt;
  RPlace p;
  for (size_t i = 0; i <= at; ++i) {
    if (json[i] == '\n') {
      ++p.line;
      p.col = 1;
    } else if ((static_cast<unsigned char>(json[i]) & 0xC0) != 0x80) {
      ++p.col;
    }
  }
  return p;
}

void Print(const fs::path& file, const RPlace& p) {
  std::printf("%s:%d:%d: %s\n", file.string().c_str(), p.line, p.col, p.message.c_str());
}

// The packages' functions and constants are known before the game's own, as at loading.
void DefinePackages(const CGameData& g) {
  std::vector<CExtensionPackage> packages = g.g_extensions;
  for (CExtensionPackage& p : packages)
    for (CExtensionFile& f : p.s_includes)
      for (CExtensionFunction& fn : f.s_functions) fn.Normalise();
  ExtensionsAdopt(std::move(packages));
  for (const CExtensionPackage& p : ExtensionPackages())
    for (const CExtensionFile& f : p.s_includes)
      for (const CExtensionConstant& c : f.s_constants) CompileError(c.s_value, CODE_EXPRESSION, &c.s_name);
}

}  // namespace

// Constants are compiled in game.json order, so each one sees those before it. Code files of kind
// 0 are skipped, and the global name, script, extension and constant state is reset before
// returning. The result is true when nothing was printed.
bool CheckProject(const fs::path& dir) {
  CGameData game;
  std::vector<RCodeFile> code;
  BuildProject(dir, game, &code);
  FunctionsRegisterAll();
  ConstantsReset();
  DefineNames(game);
  bool clean = true;
  // Constants first: later code may use them, as at loading.
  fs::path json_file = dir / "game.json";
  std::string json = ReadText(json_file);
  DefinePackages(game);
  for (const RConstant& c : game.g_constants) {
    if (std::optional<RPlace> err = CompileError(c.value, CODE_EXPRESSION, &c.name)) {
      if (std::optional<RPlace> start = ValueStart(json, c.name, c.value)) {
        err->col += start->col - 1;
        err->line = start->line;
      }
      Print(json_file, *err);
      clean = false;
    }
  }
  for (const RCodeFile& f : code) {
    if (f.kind == 0) continue;
    if (std::optional<RPlace> err = CompileError(f.text, f.kind)) {
      Print(f.file, *err);
      clean = false;
    }
  }
  std::fflush(stdout);
  ExtensionsClear();
  ForgetNames();
  return clean;
}
