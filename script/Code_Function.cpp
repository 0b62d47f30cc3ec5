#include "script/Code_Function.h"

#include <unordered_map>

namespace {
std::vector<RFunction>& Registry() {
  static std::vector<RFunction> table;
  return table;
}
std::unordered_map<std::u16string, int>& FirstByName() {
  static std::unordered_map<std::u16string, int> index;
  return index;
}
}  // namespace

void FunctionRegister(const std::u16string& name, TRoutine routine, int argnumb) {
  auto& table = Registry();
  RFunction f;
  f.f_name = name.substr(0, 64);
  f.f_routine = routine;
  f.f_argnumb = argnumb;
  FirstByName().try_emplace(f.f_name, static_cast<int>(table.size()));
  table.push_back(std::move(f));
}

int FunctionFindBuiltin(const std::u16string& name) {
  auto it = FirstByName().find(name);
  return it == FirstByName().end() ? -1 : it->second;
}

const std::vector<RFunction>& FunctionTable() { return Registry(); }
