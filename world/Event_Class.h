#pragma once
// Actions and the events (and time line moments) that hold lists of them.
#include <array>
#include <string>
#include <vector>

#include <memory>

#include "data/Data_Stream.h"
#include "script/Code_Value.h"

class CCode;

class CAction {
 public:
  static constexpr int kMaxArguments = 8;

  int act_libid = 1;
  int act_id = 0;
  int act_kind = 0;
  bool act_userelative = false;
  bool act_isquestion = false;
  bool act_useapplyto = false;
  int act_exetype = 0;  // 0 nothing, 1 function, 2 code
  std::u16string act_funcname;  // as stored; resolved into act_functionid later
  int act_functionid = -1;
  std::u16string act_codestring;
  int act_argumentcount = 0;
  int act_argtypecount = kMaxArguments;  // how many argument kinds are stored
  std::array<int, kMaxArguments> act_argtype{};
  int act_who = -1;
  bool act_relative = false;
  int act_argstringcount = kMaxArguments;  // how many argument texts are stored
  std::array<std::u16string, kMaxArguments> act_argstring;
  bool act_isnot = false;
  // Compiled form (made once at start-up; the texts are emptied then).
  std::shared_ptr<CCode> act_codecode;
  std::array<RValue, kMaxArguments> act_argvalue;
  std::array<std::shared_ptr<CCode>, kMaxArguments> act_argcode;
  bool act_compiled = false;

  void Clear() { *this = CAction(); }
  // False for a wrong version or more than 8 stored argument kinds or texts.
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};

class CEvent {
 public:
  std::vector<CAction> e_actions;
  // How many runs of this action list are going on (nested ones count too).
  // Code that changes a running list leaves the running one its old actions.
  // Not copied: a copy is not running.
  mutable int e_running = 0;

  CEvent() = default;
  CEvent(const CEvent& other) : e_actions(other.e_actions) {}
  CEvent(CEvent&& other) noexcept : e_actions(std::move(other.e_actions)) {}
  CEvent& operator=(const CEvent& other) {
    e_actions = other.e_actions;
    return *this;
  }
  CEvent& operator=(CEvent&& other) noexcept {
    e_actions = std::move(other.e_actions);
    return *this;
  }

  int Number() const { return static_cast<int>(e_actions.size()); }
  // No actions: the event counts as absent everywhere.
  bool IsEmpty() const { return e_actions.empty(); }
  void Clear() { e_actions.clear(); }
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;
};
