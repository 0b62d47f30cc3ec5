/*
 * Keeps one lazily built table of every action's description and handler, made from QL_ACTIONS,
 * and serves name lookup, the description list and function registration from it.
 */
#include "world/actions/Action_Library.h"

#include "data/Data_Text.h"
#include "script/Function_Handler.h"
#include "world/actions/Action_Handlers.h"

namespace {

struct RActionEntry {
  RActionInfo e_info;
  TRoutine e_routine;
};

const std::vector<RActionEntry>& Entries() {
#define QL_ACTION_ENTRY(name, argnumb, question, kinds) {{"action_" #name, argnumb, question, kinds}, &Action_##name},
  // The stringizing turns move into "action_move". The static is built on the first call only, so
  // later callers share one table.
  static const std::vector<RActionEntry> entries = {QL_ACTIONS(QL_ACTION_ENTRY)};
#undef QL_ACTION_ENTRY
  return entries;
}

}  // namespace

const std::vector<RActionInfo>& ActionInfos() {
  static const std::vector<RActionInfo> infos = [] {
    std::vector<RActionInfo> out;
    for (const RActionEntry& e : Entries()) out.push_back(e.e_info);
    return out;
  }();
  return infos;
}

const RActionInfo* ActionInfoFind(const std::u16string& name) {
  for (const RActionInfo& info : ActionInfos())
    if (U16(info.a_name) == name) return &info;
  return nullptr;
}

void RegisterActionFunctions() {
  for (const RActionEntry& e : Entries()) FunctionRegisterAscii(e.e_info.a_name, e.e_routine, e.e_info.a_argnumb);
}
