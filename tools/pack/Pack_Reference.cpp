/*
 * Reads the function reference texts, embedded in the program from the file
 * QUILLON_FUNCTION_REFERENCE names, and sets them against the registered functions. Texts() parses
 * them once into entries by name plus problems with the lines; FunctionReferenceProblems adds
 * functions without an entry, argument counts that disagree and entries with no function, and
 * FunctionReferenceMarkdown renders one table per library title. Both walk the registry through
 * ForEachFunction, which reads FunctionTable() as it stands at the call.
 */
#include "tools/pack/Pack_Reference.h"

#include <map>
#include <set>
#include <string_view>

#include "data/Data_Text.h"
#include "platform/Platform_Embed.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Function.h"

#ifndef QUILLON_FUNCTION_REFERENCE
#error "QUILLON_FUNCTION_REFERENCE names the function reference texts"
#endif

QUILLON_EMBED_FILE(quillon_function_reference, QUILLON_FUNCTION_REFERENCE, "");

namespace {

// One line of the texts: "name(arguments) -> result: description".
struct REntry {
  // e_arguments is kept as written between the parentheses; result and description are trimmed.
  std::string e_arguments, e_result, e_description;
};

struct RTexts {
  std::map<std::string, REntry> t_entries;
  std::vector<std::string> t_problems;
};

// A trailing '\r' is dropped too, so lines with CRLF breaks parse alike.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

void ReadLine(std::string_view line, int number, RTexts& texts) {
  line = Trim(line);
  if (line.empty() || line[0] == '#') return;
  // ": " is sought only after ") -> ", so a colon inside the arguments does not count. Example:
  // "abs(x) -> real: absolute value" gives open 3, close 5, colon 14: arguments "x", result
  // "real".
  size_t open = line.find('('), close = line.find(") -> "), colon = line.find(": ", close == line.npos ? 0 : close);
  // close < open refuses a line whose first ") -> " comes before its first '('.
  if (open == line.npos || close == line.npos || close < open || colon == line.npos) {
    texts.t_problems.push_back("line " + std::to_string(number) + ": not \"name(arguments) -> result: description\"");
    return;
  }
  std::string name(Trim(line.substr(0, open)));
  REntry e{std::string(line.substr(open + 1, close - open - 1)),
           std::string(Trim(line.substr(close + 5, colon - close - 5))), std::string(Trim(line.substr(colon + 2)))};
  if (e.e_description.empty()) texts.t_problems.push_back(name + ": no description");
  // emplace keeps the first of two entries with the same name; the second is only reported.
  if (!texts.t_entries.emplace(name, std::move(e)).second) texts.t_problems.push_back(name + ": two entries");
}

const RTexts& Texts() {
  // Parsed on the first call only; the static is initialized once even with several threads.
  static const RTexts texts = [] {
    RTexts t;
    std::string_view all(quillon_function_reference_start,
                         static_cast<size_t>(quillon_function_reference_end - quillon_function_reference_start));
    // Every line is counted, blank and '#' lines too, so problem numbers match the file; a last
    // line without '\n' is read as well.
    int number = 0;
    while (!all.empty()) {
      size_t end = all.find('\n');
      ReadLine(all.substr(0, end), ++number, t);
      all.remove_prefix(end == all.npos ? all.size() : end + 1);
    }
    return t;
  }();
  return texts;
}

// The registered count an argument list stands for: -1 for one that ends in "...".
int ArgumentCount(const std::string& arguments) {
  // Any "..." gives -1 whatever else is listed: "str, ..." is -1, "x, y" is 2, blank is 0.
  if (arguments.find("...") != std::string::npos) return -1;
  if (Trim(arguments).empty()) return 0;
  int n = 1;
  for (char c : arguments) n += c == ',';
  return n;
}

// Every registered function once, by library, in table order.
template <class F>
void ForEachFunction(F each) {
  // A name registered by several libraries is visited once, under the first library in
  // FunctionLibraries() order; each library covers the table range [l_first, l_end).
  std::set<std::u16string> seen;
  const std::vector<RFunction>& table = FunctionTable();
  for (const RFunctionLibrary& library : FunctionLibraries()) {
    for (size_t i = library.l_first; i < library.l_end; ++i)
      if (seen.insert(table[i].f_name).second) each(library, table[i]);
  }
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    // A '|' would end a Markdown table cell, so it is written as "\|".
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::vector<std::string> FunctionReferenceProblems() {
  const RTexts& texts = Texts();
  std::vector<std::string> problems = texts.t_problems;
  std::set<std::string> registered;
  ForEachFunction([&](const RFunctionLibrary&, const RFunction& f) {
    std::string name = Utf16ToUtf8(f.f_name);
    registered.insert(name);
    auto it = texts.t_entries.find(name);
    if (it == texts.t_entries.end()) {
      problems.push_back(name + ": registered, but has no entry");
    } else if (ArgumentCount(it->second.e_arguments) != f.f_argnumb) {
      problems.push_back(name + ": the entry's arguments (" + it->second.e_arguments + ") are not the " +
                         std::to_string(f.f_argnumb) + " registered");
    }
  });
  // Runs after the walk, since `registered` is complete only then.
  for (const auto& [name, entry] : texts.t_entries)
    if (!registered.count(name))
      problems.push_back(name + ": has an entry, but no function of that name is registered");
  return problems;
}

std::string FunctionReferenceMarkdown() {
  const RTexts& texts = Texts();
  std::string out =
      "# Built-in functions\n\n"
      "Every built-in function of the script language, grouped by library. This page is made by\n"
      "`quillon-pack functions --markdown` from the function registry and the texts in\n"
      "`tools/pack/function_reference.txt`: change those, not this page.\n\n"
      "An argument is a real unless its name or the description says otherwise (names such as\n"
      "`str`, `fname` and `name` take strings; `obj`, `spr`, `back`, `sound`, `room` take resource\n"
      "indices, which resource names stand for). `...` takes any number of arguments, at most 16 in\n"
      "all. The result is a real, a string, or a value of either kind. A function given something it\n"
      "cannot use reports an error and returns 0. The language itself is in [language.md](language.md).\n";
  const char* group = nullptr;
  ForEachFunction([&](const RFunctionLibrary& library, const RFunction& f) {
    // Titles are compared as pointers: a new heading and table start whenever the pointer differs
    // from the previous function's.
    if (library.l_title != group) {
      group = library.l_title;
      out += std::string("\n## ") + group + "\n\n| function | result | what it does |\n|---|---|---|\n";
    }
    std::string name = Utf16ToUtf8(f.f_name);
    auto it = texts.t_entries.find(name);
    // A function without an entry still gets a row, with empty result and description.
    if (it == texts.t_entries.end()) {
      out += "| `" + name + "` | | |\n";
      return;
    }
    const REntry& e = it->second;
    out += "| `" + name + "(" + Escaped(e.e_arguments) + ")` | " + Escaped(e.e_result) + " | " +
           Escaped(e.e_description) + " |\n";
  });
  return out;
}
