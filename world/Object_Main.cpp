/*
 * Resolves events through objects' parent chains and compiles actions into runnable form.
 * WalkChain visits an object, then its parent and so on, and the lookups here build on it.
 * CompileAction rewrites one action in place and marks it compiled, so later calls return at once.
 * ObjectsCompileAll sets the shared error place before each event so reports can name it, then
 * restores the place that was active before.
 */
#include "world/Object_Main.h"

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "world/Object_Class.h"
#include "world/World_Game.h"

namespace {

// A parent chain stops at a missing object; a cycle (never stored) stops after
// as many steps as there are objects.
template <class F>
bool WalkChain(int32_t object, F visit) {
  int32_t limit = ObjectCount();
  // steps <= limit allows limit + 1 visits, enough for a chain that passes through every object
  // once.
  for (int32_t steps = 0; steps <= limit; ++steps) {
    const CObject* o = ObjectGet(object);
    if (!o) return false;
    if (visit(object, *o)) return true;
    object = o->o_parent;
  }
  return false;
}

// std::to_string yields only ASCII digits and a minus sign, so widening each char to char16_t is
// exact.
std::u16string Decimal(int64_t v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

bool StartsWithQuote(const std::u16string& s) { return !s.empty() && (s[0] == u'\'' || s[0] == u'"'); }

bool CompileAction(CAction& a) {
  if (a.act_compiled) return true;
  // Kind 6 becomes the code "a = b" (or "a += b" when relative) and kind 7 takes its first
  // argument as code; both then compile as kind 0 with no arguments.
  if (a.act_kind == 6) {
    a.act_codestring = a.act_argstring[0] + (a.act_relative ? u" += " : u" = ") + a.act_argstring[1];
    a.act_kind = 0;
    a.act_argumentcount = 0;
  } else if (a.act_kind == 7) {
    a.act_codestring = a.act_argstring[0];
    a.act_kind = 0;
    a.act_argumentcount = 0;
  }
  a.act_codecode.reset();
  if (a.act_exetype == 2) {
    auto code = std::make_shared<CCode>();
    code->Create(a.act_codestring, false);
    if (!code->Compile()) {
      // The error flag is cleared after reporting, and the action stays uncompiled.
      ErrorReport(u"COMPILATION ERROR in code action\r" + ErrorMessage(), true);
      ErrorClearFlag();
      return false;
    }
    a.act_codecode = std::move(code);
  } else if (a.act_exetype == 1) {
    int32_t id = -1;
    if (!FunctionFind(a.act_funcname, id)) {
      // FunctionFind may have written id before failing, so it is reset to -1.
      id = -1;
      ErrorMessageBox(u"Failed to locate action function " + a.act_funcname);
    }
    a.act_functionid = id;
  }
  a.act_codestring.clear();
  for (auto& c : a.act_argcode) c.reset();
  // Clamped to 0..kMaxArguments so the argument arrays are never indexed out of range.
  int count = a.act_argumentcount < 0 ? 0 : a.act_argumentcount > CAction::kMaxArguments ? CAction::kMaxArguments
                                                                                         : a.act_argumentcount;
  for (int i = 0; i < count; ++i) {
    int& kind = a.act_argtype[i];
    // Kind 2 is decided by the text: a leading quote makes it 0 (compiled as an expression),
    // anything else 1 (kept as a literal string).
    if (kind == 2) kind = StartsWithQuote(a.act_argstring[i]) ? 0 : 1;
    if (kind == 1 || kind == 15) {
      a.act_argvalue[i] = RValue(a.act_argstring[i]);
      // -1 marks an argument whose value is ready in act_argvalue; 0 marks one whose code is
      // evaluated each time.
      kind = -1;
    } else {
      auto code = std::make_shared<CCode>();
      code->Create(a.act_argstring[i], true);
      if (!code->Compile()) {
        ErrorReport(u"COMPILATION ERROR in argument " + Decimal(i) + u"\r" + ErrorMessage(), true);
        ErrorClearFlag();
        return false;
      }
      // Constant expressions are folded into a value now, so they never run as code.
      if (code->i_kind == CODE_CONSTANT) {
        a.act_argvalue[i] = code->i_value;
        kind = -1;
      } else {
        a.act_argcode[i] = std::move(code);
        kind = 0;
      }
    }
    a.act_argstring[i].clear();
  }
  a.act_compiled = true;
  return true;
}

}  // namespace

const CEvent* FindEvent(int32_t object, int32_t type, int32_t number, int32_t* found) {
  const CEvent* ev = nullptr;
  auto direct = [&](int32_t num) {
    // num is captured by value because the returned lambda outlives the call to direct; a
    // reference to num would dangle.
    return [&, num](int32_t index, const CObject& o) {
      ev = o.GetEvent(type, num);
      if (ev && found) *found = index;
      return ev != nullptr;
    };
  };
  if (WalkChain(object, direct(number))) return ev;
  // For collisions the number is the other object's index; when neither the own chain nor the
  // other object matched, each ancestor of the other object is tried, nearest first.
  if (type == 4 && ObjectGet(number)) {
    // Events with the ancestors of the other object, the own chain first for each.
    int32_t limit = ObjectCount();
    int32_t p = ObjectGet(number)->o_parent;
    for (int32_t steps = 0; steps <= limit && ObjectGet(p); ++steps) {
      if (WalkChain(object, direct(p))) return ev;
      p = ObjectGet(p)->o_parent;
    }
  }
  return nullptr;
}

bool HasEventRecursive(int32_t object, int32_t type) {
  return WalkChain(object, [&](int32_t, const CObject& o) {
    for (const auto& [n, ev] : o.o_events[type])
      if (!ev.IsEmpty()) return true;
    return false;
  });
}

bool IsDecendentOf(int32_t object, int32_t ancestor) {
  const CObject* o = ObjectGet(object);
  if (!o) return false;
  // The walk starts at the parent, so an object is not its own descendant.
  return WalkChain(o->o_parent, [&](int32_t index, const CObject&) { return index == ancestor; });
}

bool EventCompile(CEvent& event) {
  RErrorPlace& place = ErrorPlace();
  for (size_t i = 0; i < event.e_actions.size(); ++i) {
    place.p_event_action = static_cast<int32_t>(i);
    if (!CompileAction(event.e_actions[i])) return false;
  }
  return true;
}

bool ObjectsCompileAll() {
  // A copy is kept so the place that was active before compiling is restored even after a failure.
  RErrorPlace saved = ErrorPlace();
  RErrorPlace& place = ErrorPlace();
  bool ok = true;
  for (int32_t o = 0; ok && o < ObjectCount(); ++o) {
    // ObjectGet hands out const objects, but compiling rewrites their actions in place.
    CObject* obj = const_cast<CObject*>(ObjectGet(o));
    if (!obj) continue;
    for (int type = 0; ok && type < CObject::kEventTypes; ++type) {
      for (auto& [number, ev] : obj->o_events[type]) {
        place = RErrorPlace{true, type, number, o, 0};
        if (!EventCompile(ev)) {
          ok = false;
          break;
        }
      }
    }
  }
  ErrorPlace() = saved;
  return ok;
}
