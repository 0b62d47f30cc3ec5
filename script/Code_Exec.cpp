/*
 * Runs compiled code: expressions through Eval and Call into an RValue, statements through
 * ExecTree or through RFastStmt function pointers that ExecuteCompile attaches once to each block
 * program. Every step returns a RES_ code, and RES_ERROR means ErrorRecord has already stored the
 * message. Loops consume BREAK and CONTINUE, while EXIT travels up to the run's end and counts as
 * success there. Variables are first turned into an RPlace by Resolve and then read or written by
 * place; locals live in a frame taken for each run. Loops check Budget as they turn, and RunCode
 * checks compiled state, instances, stack room, signals and the budget before anything runs.
 */
#include "script/Code_Exec.h"

#include <pthread.h>

#include <memory>
#include <new>

#include "script/Code_Chain.h"
#include "script/Code_Error.h"
#include "script/Code_Fast.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Code_Operator.h"
#include "script/Code_Script.h"
#include "script/Code_Settings.h"
#include "script/Code_World.h"
#include "script/Variable_Main.h"
#include "script/Code_Instance.h"
#include "platform/Platform_Signal.h"

namespace {

// RES_OK is 0, so `if (int r = ...) return r;` passes any other code up. Only RES_ERROR makes a
// run fail in RunCode; EXIT, BREAK and CONTINUE are control flow.
enum : int { RES_OK = 0, RES_ERROR = -1, RES_EXIT = -2, RES_BREAK = -3, RES_CONTINUE = -4 };

using RContext = RExecContext;

// A resolved variable: object number, variable index, combined array index, local slot.
struct RPlace {
  // An OBJ_ constant or an object number.
  int32_t obj;
  int32_t ind;
  // One index i gives i; two indices i, j give i * ARRAY_ROW + j; no index gives 0.
  int32_t arr;
  // A frame slot, or -1 when the variable is not in the frame.
  int32_t slot;
};

int32_t ArgumentIndex0() {
  // Looked up once, on the first call.
  static int32_t index = BuiltinVarFind(u"argument0");
  return index;
}

// Always RES_ERROR, so callers can write `return Fail(...)`.
int Fail(RContext& cx, int32_t position, const std::u16string& message) {
  ErrorRecord(cx.code, position, message);
  return RES_ERROR;
}

// Code asked to stop from outside: the game is ending, no message is shown.
[[gnu::cold, gnu::noinline]] bool Interrupted(const CCode* code, int32_t position) {
  ErrorRecord(code, position, u"The game was ended from outside.");
  // The error is recorded so the run fails, and aborting quietly keeps later messages from being
  // shown.
  ErrorAbortQuietly();
  return false;
}

// Checked where loops turn, so that no loop outlives a signal or the budget.
inline bool Budget(RContext& cx, const RToken& n) {
  RInterpreterState& s = Interpreter();
  // The step is taken only while the budget is on; with one step left the decrement reaches 0 and
  // fails. A pending signal is checked first, so it wins over the step limit.
  if ((!s.i_budgetOn || --s.i_budgetLeft > 0) && !g_signal_pending) return true;
  if (g_signal_pending) return Interrupted(cx.code, n.position);
  ErrorRecord(cx.code, n.position, u"Step limit reached.");
  return false;
}

int Eval(RContext& cx, const RToken& n, RValue& out);
int Call(RContext& cx, const RToken& n, RValue& out);
int ExecTree(RContext& cx, const RToken& n);
// ExecuteCodeValue, inlined where code calls a script.
[[gnu::always_inline]] inline bool RunCodeValue(CInstance* self, CInstance* other, CCode* code, RValue& value);
// A statement: its compiled form when it has one, else the tree.
inline int Exec(RContext& cx, const RToken& n) { return n.stmt ? n.stmt->fn(*n.stmt, cx) : ExecTree(cx, n); }

// The value of a node without copying it where it is stored (constants and
// local simple variables); other nodes are evaluated into `tmp`.
inline const RValue* Peek(RContext& cx, const RToken& n, RValue& tmp, int& r) {
  // The pointer goes into storage, so it stays valid only until code that could change that
  // storage runs (see Condition). `r` is set only when evaluating, so callers must start it at
  // RES_OK.
  if (n.kind == NODE_CONST) return &n.value;
  if (n.kind == NODE_SIMPLEVAR && n.slot >= 0) {
    const RVariable& v = cx.frame[n.slot];
    // A slot whose ind is negative has not been assigned in this run and is evaluated the general
    // way.
    if (v.ind >= 0) return &v.simplevalue;
  }
  r = n.kind == NODE_CALL ? Call(cx, n, tmp) : Eval(cx, n, tmp);
  return &tmp;
}

// ---- variables ----

int Resolve(RContext& cx, const RToken& n, RPlace& p) {
  p.ind = n.ind;
  p.arr = 0;
  p.slot = n.slot;
  // A simple variable has no object expression or indices: ind2 already names the object.
  if (n.kind == NODE_SIMPLEVAR) {
    p.obj = n.ind2;
    return RES_OK;
  }
  RValue tmp;
  int r = RES_OK;
  // items[0] is the object expression; items 1 and 2, if present, are the array indices.
  const RValue* v = Peek(cx, n.items[0], tmp, r);
  if (r) return r;
  if (v->IsString()) return Fail(cx, n.items[0].position, u"Wrong type of variable index");
  p.obj = RoundInt32(v->val);
  int32_t index[2] = {0, 0};
  for (size_t i = 1; i < n.items.size(); ++i) {
    double d;
    if (n.items[i].fast && FastReal(cx, n.items[i], d)) {
      tmp = RValue(d);
      v = &tmp;
    } else {
      v = Peek(cx, n.items[i], tmp, r);
    }
    if (r) return r;
    if (v->IsString()) return Fail(cx, n.items[i].position, u"Wrong type of array index");
    int32_t k = RoundInt32(v->val);
    if (k < 0) return Fail(cx, n.items[i].position, u"Negative array index");
    // Each index must lie in 0..ARRAY_ROW-1. Example: a[2,5] becomes arr = 2 * ARRAY_ROW + 5.
    if (k >= ARRAY_ROW) return Fail(cx, n.items[i].position, u"Array index >= 32000");
    index[i - 1] = k;
  }
  if (n.items.size() == 2) p.arr = index[0];
  if (n.items.size() == 3) p.arr = index[0] * ARRAY_ROW + index[1];
  // Only local places keep a slot; a local without a compile-time slot asks the code for one, and
  // -1 sends it to the list of dynamic locals.
  if (p.obj != OBJ_LOCAL) p.slot = -1;
  else if (p.slot < 0) p.slot = cx.code->LocalSlot(p.ind);
  return RES_OK;
}

RVariable* LocalFind(RContext& cx, const RPlace& p) {
  // A frame slot whose ind is negative counts as not yet created.
  if (p.slot >= 0) {
    RVariable& v = cx.frame[p.slot];
    return v.ind >= 0 ? &v : nullptr;
  }
  return cx.locals ? cx.locals->Find(p.ind) : nullptr;
}

RVariable& LocalFindOrAdd(RContext& cx, const RPlace& p) {
  if (p.slot >= 0) {
    RVariable& v = cx.frame[p.slot];
    // Setting ind marks the slot as holding the variable from now on.
    v.ind = p.ind;
    return v;
  }
  // The list of locals without a slot is created on the first such write.
  if (!cx.locals) cx.locals = std::make_unique<CVariableList>();
  return cx.locals->FindOrAdd(p.ind);
}

// Only user variables can be declared global; built-in variables always belong to the instance.
bool UsesGlobal(int32_t ind) { return ind >= VAR_USER_FIRST && GlobalVarIsDeclared(ind); }

bool ReadPlace(RContext& cx, const RPlace& p, RValue& out) {
  // False means not found, and the caller decides between an error and 0. noone never holds
  // variables.
  switch (p.obj) {
    case OBJ_LOCAL:
      if (RVariable* v = LocalFind(cx, p))
        if (const RValue* e = v->Element(p.arr)) {
          out = *e;
          return true;
        }
      return false;
    case OBJ_NONE:
      // Without a prefix, a variable declared with globalvar is the global one; otherwise it
      // belongs to self.
      if (UsesGlobal(p.ind)) return GlobalVarGet(p.ind, p.arr, out);
      return InstanceVarGet(cx.self, p.ind, p.arr, out);
    case OBJ_GLOBAL: return GlobalVarGet(p.ind, p.arr, out);
    case OBJ_NOONE: return false;
    case OBJ_OTHER: return InstanceVarGet(cx.other, p.ind, p.arr, out);
    case OBJ_SELF: return InstanceVarGet(cx.self, p.ind, p.arr, out);
    // Any other value is an object number.
    default: return ObjectVarGet(p.obj, p.ind, p.arr, out);
  }
}

bool WritePlace(RContext& cx, const RPlace& p, const RValue& value) {
  switch (p.obj) {
    // A local write always succeeds, creating the variable or element.
    case OBJ_LOCAL: LocalFindOrAdd(cx, p).ElementForWrite(p.arr) = value; return true;
    case OBJ_NONE:
      if (UsesGlobal(p.ind)) {
        GlobalVarSet(p.ind, p.arr, value);
        return true;
      }
      return InstanceVarSet(cx.self, p.ind, p.arr, value);
    case OBJ_GLOBAL: GlobalVarSet(p.ind, p.arr, value); return true;
    case OBJ_NOONE: return false;
    case OBJ_OTHER: return InstanceVarSet(cx.other, p.ind, p.arr, value);
    case OBJ_SELF: return InstanceVarSet(cx.self, p.ind, p.arr, value);
    default: return ObjectVarSet(p.obj, p.ind, p.arr, value);
  }
}

// The stored value itself, for plain storage that already holds the element.
RValue* StoredValue(RContext& cx, const RPlace& p) {
  // Null for built-in variables, object numbers, noone, and a missing variable or element; callers
  // then go through ReadPlace and WritePlace. Element gives a const pointer, which is cast back
  // here so compound assignment can work in place.
  RVariable* v = nullptr;
  switch (p.obj) {
    case OBJ_LOCAL: v = LocalFind(cx, p); break;
    case OBJ_NONE:
      if (p.ind < VAR_USER_FIRST) return nullptr;
      v = GlobalVarIsDeclared(p.ind) ? GlobalVars().Find(p.ind) : Core(cx.self)->i_vars.Find(p.ind);
      break;
    case OBJ_GLOBAL: v = GlobalVars().Find(p.ind); break;
    case OBJ_SELF:
    case OBJ_OTHER:
      if (p.ind < VAR_USER_FIRST) return nullptr;
      v = Core(p.obj == OBJ_SELF ? cx.self : cx.other)->i_vars.Find(p.ind);
      break;
    default: return nullptr;
  }
  return v ? const_cast<RValue*>(v->Element(p.arr)) : nullptr;
}

int ReadFailed(RContext& cx, const RToken& n, const RPlace& p, RValue& out) {
  // With UninitializedAsZero, an unknown variable reads as real 0 and no error is recorded.
  if (CodeSettings().UninitializedAsZero) {
    out.SetReal(0);
    return RES_OK;
  }
  std::u16string message = u"Unknown variable " + VarNameString(p.ind);
  // An index of 0 is not mentioned: reading a missing a[0] reports only the unknown variable.
  if (p.arr != 0) message += u" or array index out of bounds";
  return Fail(cx, n.position, message);
}

int ReadVariable(RContext& cx, const RToken& n, RValue& out) {
  RPlace p;
  if (int r = Resolve(cx, n, p)) return r;
  if (ReadPlace(cx, p, out)) return RES_OK;
  return ReadFailed(cx, n, p, out);
}

int ReadSimple(RContext& cx, const RToken& n, RValue& out) {
  // The shortcuts are tried in order: frame slot, then a user variable of self or a declared
  // global, then the argument variables. Anything else goes through Resolve.
  if (n.slot >= 0) {
    const RVariable& v = cx.frame[n.slot];
    if (v.ind >= 0) {
      out = v.simplevalue;
      return RES_OK;
    }
  } else if (n.ind >= VAR_USER_FIRST && (n.ind2 == OBJ_NONE || n.ind2 == OBJ_SELF)) {
    // Picks the global or the self variable by the same rule as ReadPlace for OBJ_NONE.
    const RVariable* v = (n.ind2 == OBJ_NONE && GlobalVarIsDeclared(n.ind)) ? GlobalVars().Find(n.ind)
                                                                            : Core(cx.self)->i_vars.Find(n.ind);
    if (v) {
      out = v->simplevalue;
      return RES_OK;
    }
  } else if (n.ind2 == OBJ_NONE || n.ind2 == OBJ_SELF || n.ind2 == OBJ_OTHER) {
    // argument0 ... argument15 are game-wide: the object does not matter.
    uint32_t a = static_cast<uint32_t>(n.ind - ArgumentIndex0());
    if (a < MAX_ARGUMENTS) {
      out = ScriptArgs()[a];
      return RES_OK;
    }
  }
  return ReadVariable(cx, n, out);
}

// ---- calls ----

// The local variables' frame of one run of code, given back to the code on every way out.
struct RLocalFrame {
  CCode* code;
  RVariable* frame;
  // A frame is taken only when the code has local indices, and the destructor gives it back on
  // every way out of the scope, including early returns.
  explicit RLocalFrame(CCode* c) : code(c), frame(c->i_localinds.empty() ? nullptr : c->FrameAcquire()) {}
  ~RLocalFrame() {
    if (frame) code->FrameRelease(frame);
  }
  RLocalFrame(const RLocalFrame&) = delete;
  RLocalFrame& operator=(const RLocalFrame&) = delete;
};

[[gnu::noinline]] bool CallScriptGeneral(RContext& cx, int32_t index, RValue& out, RValue* args, int argc) {
  // RunCodeValue is inlined into the general call, so a failed script there also yields "ERROR".
  return ScriptCallWith<RunCodeValue>(index, cx.self, cx.other, out, true, args, argc);
}

// A script called from code. The common case (a compiled program, room for one
// more level, a step left in the budget if there is one, no signal) runs here
// with only what a call needs set up; anything else goes the general way,
// which reports it. Gives the same results, messages and state as ScriptCallWith.
inline bool CallScript(RContext& cx, int32_t index, RValue& out, RValue* args, int argc) {
  RInterpreterState& s = Interpreter();
  CCode* code = nullptr;
  // The unsigned cast also rejects negative indices.
  if (static_cast<uint32_t>(index) < g_script_entries.size()) {
    const RScriptEntry& e = g_script_entries[index];
    if (e.e_script) code = e.e_script->s_code.get();
  }
  // Every case the shortcut does not handle goes the general way, which records the matching
  // message. A budget of 1 or less is left to it as well, because the general way fails on that
  // last step.
  if (!code || !code->i_compiled || code->i_kind != CODE_PROGRAM || code->i_token.kind != NODE_BLOCK ||
      s.i_depth >= kScriptDepthLimit || (s.i_budgetOn && s.i_budgetLeft <= 1) || g_signal_pending || !cx.self ||
      !cx.other || !ExecuteStackRoomLeft()) [[unlikely]]
    return CallScriptGeneral(cx, index, out, args, argc);
  // The same single step RunCode takes for each run of code.
  if (s.i_budgetOn) --s.i_budgetLeft;  // the step the general way takes for running code
  const std::u16string& name = *g_script_entries[index].e_name;
  CScriptCallScope call(args, argc, &name);
  // A script without a return statement gives real 0.
  out.SetReal(0);
  // Clears the flag so the script's own first error gets recorded.
  ErrorClearFlag();
  int r;
  {
    RContext inner{cx.self, cx.other, code, nullptr, nullptr, &out};
    RLocalFrame local(code);
    inner.frame = local.frame;
    r = Exec(inner, code->i_token);
  }
  // EXIT from a return ends the script normally; only RES_ERROR counts as failure.
  if (r == RES_ERROR) [[unlikely]] {
    out.SetString(u"ERROR");
    ScriptErrorPrefix(name);
    return false;
  }
  // Checked after the run. Example: i_Args 2 without an argument array accepts only argc 2; with
  // i_ArgArray, 2 or more pass.
  if (CodeSettings().ScriptArgumentCheck) {
    bool fits = code->i_ArgArray ? argc >= code->i_Args : argc == code->i_Args;
    if (!fits) return ScriptArgCountFailed(name, *code, argc);
  }
  return true;
}

[[gnu::cold, gnu::noinline]] int CallFailed(RContext& cx, const RToken& n) {
  // Keeps an error already recorded inside the script instead of replacing it.
  if (!ErrorFlag()) ErrorRecord(cx.code, n.position, u"Trying to execute non-existing script.");
  return RES_ERROR;
}

[[gnu::cold, gnu::noinline]] int OutOfMemory(RContext& cx, const RToken& n) {
  // Built-in functions are named in the message.
  if (n.ind < FUNC_SCRIPT_FIRST) return Fail(cx, n.position, u"Out of memory in " + FunctionTable()[n.ind].f_name + u".");
  return Fail(cx, n.position, u"Out of memory.");
}

// The arguments of a call, left to right, into the frame's first slots; the
// slots after them hold real 0.
inline int EvalArgs(RContext& cx, const RToken& n, RArgFrame& frame, int argc) {
  RValue* args = frame.a_slots;
  // a_hw marks how many slots may hold values from earlier calls. Slots from argc up to it are
  // reset to real 0, and then only the argc slots below are live.
  for (int i = argc; i < frame.a_hw; ++i) args[i] = RValue();
  frame.a_hw = argc;
  const RToken* items = n.items.data();
  for (int i = 0; i < argc; ++i) {
    const RToken& arg = items[i];
    double d;
    // A fast form yields a real directly; otherwise the full evaluation writes the slot. Any
    // argument error returns before the call is made.
    if (arg.fast && FastTry(arg.fast, cx, d)) StoreReal(args[i], d);
    else if (int r = Eval(cx, arg, args[i])) return r;
  }
  return RES_OK;
}

[[gnu::noinline]] int CallScriptNode(RContext& cx, const RToken& n, RValue& out) {
  CArgFrameScope scope;
  RArgFrame& frame = scope.Frame();
  int argc = static_cast<int>(n.items.size());
  if (int r = EvalArgs(cx, n, frame, argc)) return r;
  // Slots from argc on are real 0 already; they change only if the script writes them.
  uint64_t writes = Interpreter().i_argWrites;
  bool ok = CallScript(cx, n.ind - FUNC_SCRIPT_FIRST, out, frame.a_slots, argc);
  // If the script wrote argument variables, the write counter moved; marking the frame fully used
  // makes the next use reset every slot.
  if (Interpreter().i_argWrites != writes) frame.a_hw = MAX_ARGUMENTS;
  return ok ? RES_OK : CallFailed(cx, n);
}

[[gnu::noinline]] int CallFunction(RContext& cx, const RToken& n, RValue& out) {
  CArgFrameScope scope;
  RArgFrame& frame = scope.Frame();
  RValue* args = frame.a_slots;
  int argc = static_cast<int>(n.items.size());
  if (int r = EvalArgs(cx, n, frame, argc)) return r;
  if (n.ind < FUNC_SCRIPT_FIRST) {
    // Built-ins start with a default result, and an out-of-memory error is turned into a run-time
    // error.
    out = RValue();
    // A function that cannot get the memory it needs fails as a run-time error
    // instead of ending the process.
    try {
      FunctionRun(FunctionTable()[n.ind], cx.self, cx.other, argc, args, out);
    } catch (const std::bad_alloc&) {
      return OutOfMemory(cx, n);
    }
    return RES_OK;
  }
  // The call may have written any argument slot, so every slot gets reset on the next use.
  frame.a_hw = MAX_ARGUMENTS;
  try {
    if (FunctionCall(n.ind, cx.self, cx.other, argc, args, out)) return RES_OK;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(cx, n);
  }
  return CallFailed(cx, n);
}

// A call of a built-in, a script or an extension function.
int Call(RContext& cx, const RToken& n, RValue& out) {
  // Indices from FUNC_SCRIPT_FIRST up to FUNC_EXTENSION_FIRST are scripts; all others go through
  // CallFunction.
  if (n.ind >= FUNC_SCRIPT_FIRST && n.ind < FUNC_EXTENSION_FIRST) return CallScriptNode(cx, n, out);
  return CallFunction(cx, n, out);
}

// ---- expressions ----

int EvalBinary(RContext& cx, const RToken& n, RValue& out) {
  const RToken& ln = n.items[0];
  // The left operand is evaluated straight into `out`, which then serves as the accumulator for
  // the result.
  if (int r = ln.kind == NODE_CALL ? Call(cx, ln, out) : Eval(cx, ln, out)) return r;
  const RToken& rn = n.items[1];
  RValue tmp;
  int r = RES_OK;
  const RValue* right = Peek(cx, rn, tmp, r);
  if (r) return r;
  // Both operands real and RealOperation producing the result is the quick case. Otherwise
  // BinaryOperation works on `out` and reports any error at the right operand's position.
  if (out.IsReal() && right->IsReal() && RealOperation(n.ind, out.val, right->val)) return RES_OK;
  return BinaryOperation(cx.code, rn.position, n.ind, out, *right) ? RES_OK : RES_ERROR;
}

// A long run of one operator level, left to right in a loop.
[[gnu::noinline]] int EvalChain(RContext& cx, const RToken& n, RValue& out) {
  // Grouping is left to right, ((a op b) op c) ..., with `out` as accumulator and `tmp` reused by
  // every step, so the run's length adds no recursion.
  if (int r = Eval(cx, n.items[0], out)) return r;
  RValue tmp;
  for (size_t i = 1; i < n.items.size(); ++i) {
    const RToken& step = n.items[i];
    const RToken& rn = step.items[0];
    int r = RES_OK;
    const RValue* right = Peek(cx, rn, tmp, r);
    if (r) return r;
    if (out.IsReal() && right->IsReal() && RealOperation(step.ind, out.val, right->val)) continue;
    if (!BinaryOperation(cx.code, rn.position, step.ind, out, *right)) return RES_ERROR;
  }
  return RES_OK;
}

int Eval(RContext& cx, const RToken& n, RValue& out) {
  switch (n.kind) {
    case NODE_CONST: out = n.value; return RES_OK;
    case NODE_SIMPLEVAR:
      // The frame check of ReadSimple repeated inline for the most common read.
      if (n.slot >= 0 && cx.frame[n.slot].ind >= 0) {
        out = cx.frame[n.slot].simplevalue;
        return RES_OK;
      }
      return ReadSimple(cx, n, out);
    case NODE_VAR: {
      double d;
      // A fast form that does not give a result falls back to the general way.
      if (n.fast && FastTry(n.fast, cx, d)) {
        out.SetReal(d);
        return RES_OK;
      }
      return ReadVariable(cx, n, out);
    }
    case NODE_BINARY: {
      double d;
      if (n.fast && FastTry(n.fast, cx, d)) {
        out.SetReal(d);
        return RES_OK;
      }
      return EvalBinary(cx, n, out);
    }
    case NODE_UNARY: {
      double d;
      if (n.fast && FastTry(n.fast, cx, d)) {
        out.SetReal(d);
        return RES_OK;
      }
      if (int r = Eval(cx, n.items[0], out)) return r;
      return UnaryOperation(cx.code, n.items[0].position, n.ind, out) ? RES_OK : RES_ERROR;
    }
    case NODE_CALL: return Call(cx, n, out);
    case NODE_CHAIN: return EvalChain(cx, n, out);
    default: return Fail(cx, n.position, u"(Sub-)expression expected.");
  }
}

// A condition: a real, true from 0.5 on.
int Condition(RContext& cx, const RToken& n, int32_t position, const char16_t* message, bool& truth) {
  double d;
  if (n.fast && FastTry(n.fast, cx, d)) {
    truth = d >= 0.5;
    return RES_OK;
  }
  // Relies on the binary comparison and logic operators being numbered from OP_AND to OP_GT, with
  // OP_NOT the only unary one in that range.
  if (n.kind == NODE_BINARY && n.ind >= OP_AND && n.ind <= OP_GT && n.ind != OP_NOT) {
    // Comparisons and logic straight to a truth value, without a result value.
    RValue ta, tb;
    int r = RES_OK;
    const RValue* a = Peek(cx, n.items[0], ta, r);
    if (r) return r;
    // A constant or simple variable on the right runs no code, so `a` may keep pointing into
    // storage only then.
    if (a != &ta && n.items[1].kind != NODE_CONST && n.items[1].kind != NODE_SIMPLEVAR) {
      ta = *a;  // the right side may run code that changes what `a` points at
      a = &ta;
    }
    const RValue* b = Peek(cx, n.items[1], tb, r);
    if (r) return r;
    if (a->IsReal() && b->IsReal()) {
      double l = a->val;
      RealOperation(n.ind, l, b->val);  // comparisons and logic never fail on reals
      truth = l >= 0.5;
      return RES_OK;
    }
    // Copied because BinaryOperation writes its result into its left operand.
    RValue left = *a;
    if (!BinaryOperation(cx.code, n.items[1].position, n.ind, left, *b)) return RES_ERROR;
    truth = left.val >= 0.5;
    return RES_OK;
  }
  RValue v;
  if (int r = Eval(cx, n, v)) return r;
  // A string condition fails with the message the statement passed in.
  if (v.IsString()) return Fail(cx, position, message);
  truth = v.val >= 0.5;
  return RES_OK;
}

// ---- statements ----

int32_t CompoundOperator(int32_t op) {
  // Every operator not listed is taken as ^=.
  switch (op) {
    case OP_ADD_ASSIGN: return OP_PLUS;
    case OP_SUB_ASSIGN: return OP_MINUS;
    case OP_MUL_ASSIGN: return OP_MUL;
    case OP_DIV_ASSIGN: return OP_DIV;
    case OP_OR_ASSIGN: return OP_BITOR;
    case OP_AND_ASSIGN: return OP_BITAND;
    default: return OP_BITXOR;
  }
}

// The general assignment; plain real ones are done by the node's fast form first.
[[gnu::noinline]] int Assign(RContext& cx, const RToken& n) {
  const RToken& target = n.items[0];
  RPlace p;
  if (int r = Resolve(cx, target, p)) return r;
  RValue& result = *cx.result;
  double d;
  // A right side with a fast form is computed as a real up front, for both plain and compound
  // assignment.
  bool real = n.items[1].fast && FastReal(cx, n.items[1], d);
  if (n.ind == OP_ASSIGN) {
    if (real) result = RValue(d);
    else if (int r = Eval(cx, n.items[1], result)) return r;
    // A plain scalar assignment to a local with a frame slot writes the slot and marks it as
    // created, bypassing WritePlace.
    if (p.slot >= 0 && p.arr == 0 && p.obj == OBJ_LOCAL) {
      RVariable& v = cx.frame[p.slot];
      v.ind = p.ind;
      v.simplevalue = result;
      return RES_OK;
    }
    return WritePlace(cx, p, result) ? RES_OK : Fail(cx, n.position, u"Cannot assign to the variable");
  }
  RValue rhs_value;
  // A constant right side is used where it is stored, without a copy.
  const RValue* rhs = &n.items[1].value;
  if (real) {
    // A default RValue holds a real, so setting val is enough.
    rhs_value.val = d;
    rhs = &rhs_value;
  } else if (n.items[1].kind != NODE_CONST) {
    if (int r = Eval(cx, n.items[1], rhs_value)) return r;
    rhs = &rhs_value;
  }
  int32_t op = CompoundOperator(n.ind);
  if (RValue* stored = StoredValue(cx, p)) {
    // Only operators numbered up to OP_MUL take the in-place real path; all the others go through
    // BinaryOperation, which can report errors.
    if (stored->IsReal() && rhs->IsReal() && op <= OP_MUL) {
      RealOperation(op, stored->val, rhs->val);
      result = *stored;
      return RES_OK;
    }
    // Drop the result's share of the text first so that `s += t` appends in place.
    if (result.HasText() && result.SharesText(*stored)) result = RValue();
    if (!BinaryOperation(cx.code, n.items[1].position, op, *stored, *rhs)) return RES_ERROR;
    result = *stored;
    return RES_OK;
  }
  // Storage without a direct element is read, combined and written back; a missing variable goes
  // through ReadFailed, which gives 0 or an error.
  RValue current;
  if (!ReadPlace(cx, p, current))
    if (int r = ReadFailed(cx, target, p, current)) return r;
  if (!BinaryOperation(cx.code, n.items[1].position, op, current, *rhs)) return RES_ERROR;
  result = current;
  return WritePlace(cx, p, current) ? RES_OK : Fail(cx, n.position, u"Cannot assign to the variable");
}

int WithBody(RContext& cx, CInstance* inst, const RToken& body) {
  CInstance* self = cx.self;
  CInstance* other = cx.other;
  // Inside the body, self is the instance and other the previous self; both are restored after the
  // body, even when it fails.
  cx.other = self;
  cx.self = inst;
  int r = Exec(cx, body);
  cx.self = self;
  cx.other = other;
  return r;
}

[[gnu::noinline]] int WithOnce(RContext& cx, CInstance* inst, const RToken& body) {
  int r = WithBody(cx, inst, body);
  // A continue ends the body of a single-instance with; a break passes up to the enclosing loop.
  return r == RES_CONTINUE ? RES_OK : r;
}

[[gnu::noinline]] int WithEach(RContext& cx, int32_t object, const RToken& body) {
  CCodeWorld& w = CodeWorld();
  bool all = object == OBJ_ALL;
  // The count is taken once, so instances added during the loop past it are not visited. Null
  // entries and marked instances are skipped.
  int32_t count = all ? w.InstanceCount() : w.ObjectInstanceCount(object);
  for (int32_t i = 0; i < count; ++i) {
    CInstance* inst = all ? w.InstanceAt(i) : w.ObjectInstanceAt(object, i);
    if (!inst || Core(inst)->i_marked) continue;
    int r = WithBody(cx, inst, body);
    // A break stops the iteration over the instances; a continue moves on to the next instance.
    if (r == RES_BREAK) return RES_OK;
    if (r != RES_OK && r != RES_CONTINUE) return r;
  }
  return RES_OK;
}

[[gnu::noinline]] int With(RContext& cx, const RToken& n) {
  RValue v;
  if (int r = Eval(cx, n.items[0], v)) return r;
  if (v.IsString()) return Fail(cx, n.position, u"Object id expected");
  // The value is rounded. Ids from 100000 on are looked up as one instance; smaller non-special
  // values are object numbers, whose instances are visited in turn.
  int32_t id = RoundInt32(v.val);
  const RToken& body = n.items[1];
  switch (id) {
    case OBJ_LOCAL: return Fail(cx, n.position, u"Cannot use local in with statement.");
    case OBJ_GLOBAL: return Fail(cx, n.position, u"Cannot use global in with statement.");
    // noone runs the body zero times without an error.
    case OBJ_NOONE: return RES_OK;
    case OBJ_OTHER: return WithOnce(cx, cx.other, body);
    case OBJ_SELF:
    case OBJ_NONE: return WithOnce(cx, cx.self, body);
    default:
      if (id >= 100000) {
        CInstance* inst = CodeWorld().InstanceFind(id);
        return inst && !Core(inst)->i_marked ? WithOnce(cx, inst, body) : RES_OK;
      }
      return WithEach(cx, id, body);
  }
}

bool SwitchMatch(const RValue& a, const RValue& b) {
  // Different kinds never match, so 1 and "1" are different labels.
  if (a.Kind() != b.Kind()) return false;
  return a.IsReal() ? a.val == b.val : a.Text() == b.Text();
}

[[gnu::noinline]] int Switch(RContext& cx, const RToken& n) {
  RValue value;
  if (int r = Eval(cx, n.items[0], value)) return r;
  size_t start = 0;
  RValue label;
  // Labels are evaluated in order until the first match or the first default, so a default placed
  // before a matching case wins.
  for (size_t i = 1; i < n.items.size() && !start; ++i) {
    const RToken& c = n.items[i];
    if (c.kind == NODE_DEFAULT) start = i;
    else if (c.kind == NODE_CASE) {
      if (int r = Eval(cx, c.items[0], label)) return r;
      if (SwitchMatch(value, label)) start = i;
    }
  }
  if (!start) return RES_OK;
  // Execution falls through later labels until a break or the end; a continue or exit passes up to
  // the enclosing code.
  for (size_t i = start + 1; i < n.items.size(); ++i) {
    const RToken& c = n.items[i];
    if (c.kind == NODE_CASE || c.kind == NODE_DEFAULT) continue;
    int r = Exec(cx, c);
    if (r == RES_BREAK) return RES_OK;
    if (r != RES_OK) return r;
  }
  return RES_OK;
}

[[gnu::noinline]] int For(RContext& cx, const RToken& n) {
  // items are init, condition, step and body. Init and step run with the result pointing at a
  // scratch value, so their values do not replace the code's result.
  RValue scratch;
  RValue* result = cx.result;
  cx.result = &scratch;
  int r = Exec(cx, n.items[0]);
  cx.result = result;
  if (r) return r;
  for (;;) {
    bool truth;
    if ((r = Condition(cx, n.items[1], n.position, u"Expression expected", truth))) return r;
    if (!truth) return RES_OK;
    r = Exec(cx, n.items[3]);
    if (r == RES_BREAK) return RES_OK;
    if (r != RES_OK && r != RES_CONTINUE) return r;
    cx.result = &scratch;
    r = Exec(cx, n.items[2]);
    cx.result = result;
    if (r) return r;
    // One budget step per completed iteration.
    if (!Budget(cx, n)) return RES_ERROR;
  }
}

int ExecTree(RContext& cx, const RToken& n) {
  switch (n.kind) {
    case NODE_ASSIGN: {
      double d;
      // A fast form that succeeds has done the whole assignment.
      if (n.fast && FastTry(n.fast, cx, d)) return RES_OK;
      return Assign(cx, n);
    }
    // A call statement leaves its value in the code's result.
    case NODE_CALL: return Call(cx, n, *cx.result);
    case NODE_BLOCK:
      for (const RToken& s : n.items)
        if (int r = Exec(cx, s)) return r;
      return RES_OK;
    case NODE_IF: {
      bool truth;
      if (int r = Condition(cx, n.items[0], n.position, u"Expression expected", truth)) return r;
      if (truth) return Exec(cx, n.items[1]);
      return n.items.size() > 2 ? Exec(cx, n.items[2]) : RES_OK;
    }
    case NODE_WHILE:
      for (;;) {
        bool truth;
        if (int r = Condition(cx, n.items[0], n.position, u"Boolean expression expected", truth)) return r;
        if (!truth) return RES_OK;
        int r = Exec(cx, n.items[1]);
        if (r == RES_BREAK) return RES_OK;
        if (r != RES_OK && r != RES_CONTINUE) return r;
        if (!Budget(cx, n)) return RES_ERROR;
      }
    case NODE_DO:
      for (;;) {
        int r = Exec(cx, n.items[0]);
        if (r == RES_BREAK) return RES_OK;
        if (r != RES_OK && r != RES_CONTINUE) return r;
        bool truth;
        if ((r = Condition(cx, n.items[1], n.position, u"Boolean expression expected", truth))) return r;
        // do ... until stops once the condition becomes true.
        if (truth) return RES_OK;
        if (!Budget(cx, n)) return RES_ERROR;
      }
    case NODE_FOR: return For(cx, n);
    case NODE_REPEAT: {
      RValue count;
      if (int r = Eval(cx, n.items[0], count)) return r;
      if (count.IsString()) return Fail(cx, n.position, u"Repeat count must be a number");
      // The count is evaluated and rounded once, before the first pass; zero or a negative count
      // runs nothing.
      int64_t times = RoundInt64(count.val);
      for (int64_t i = 0; i < times; ++i) {
        int r = Exec(cx, n.items[1]);
        if (r == RES_BREAK) return RES_OK;
        if (r != RES_OK && r != RES_CONTINUE) return r;
        if (!Budget(cx, n)) return RES_ERROR;
      }
      return RES_OK;
    }
    case NODE_EXIT: return RES_EXIT;
    case NODE_BREAK: return RES_BREAK;
    case NODE_CONTINUE: return RES_CONTINUE;
    // The value goes into the code's result, and EXIT then ends the run.
    case NODE_RETURN: return Eval(cx, n.items[0], *cx.result) ? RES_ERROR : RES_EXIT;
    case NODE_WITH: return With(cx, n);
    case NODE_SWITCH: return Switch(cx, n);
    case NODE_CASE: return Fail(cx, n.position, u"Case statement only allowed inside switch statement.");
    case NODE_DEFAULT: return Fail(cx, n.position, u"Default statement only allowed inside switch statement.");
    // `var` takes effect at compile time.
    case NODE_VARDECL: return RES_OK;
    case NODE_GLOBALVAR:
      // Each run of the statement declares the names again.
      for (const RToken& name : n.items) GlobalVarDeclare(name.ind);
      return RES_OK;
    default: return Fail(cx, n.position, u"Statement expected.");
  }
}

// ---- compiled statements ----
// The same steps as the tree walk above, with sub-statements and conditions
// reached directly; kinds without a form of their own run as tree nodes.

inline int Run(const RFastStmt* s, RContext& cx) { return s->fn(*s, cx); }

// Runs the initialisation or step of a for statement, whose value nobody reads.
int RunForEffect(const RFastStmt* s, RContext& cx) {
  RValue scratch;
  RValue* result = cx.result;
  cx.result = &scratch;
  int r = Run(s, cx);
  cx.result = result;
  return r;
}

// The condition's fast form is tried here, before falling back to Condition.
inline int Truth(RContext& cx, const RToken& c, int32_t position, const char16_t* message, bool& truth) {
  double d;
  if (c.fast && FastTry(c.fast, cx, d)) {
    truth = d >= 0.5;
    return RES_OK;
  }
  return Condition(cx, c, position, message, truth);
}

int STree(const RFastStmt& s, RContext& cx) { return ExecTree(cx, *s.tok); }

// `var` did its work when the code was compiled.
int SNothing(const RFastStmt&, RContext&) { return RES_OK; }

int SBlock(const RFastStmt& s, RContext& cx) {
  for (const RFastStmt* c : s.body)
    if (int r = Run(c, cx)) return r;
  return RES_OK;
}

// A short block with its statements unrolled: each gets a call site of its
// own, which the processor predicts apart from every other block's.
template <size_t N>
int SBlockOf(const RFastStmt& s, RContext& cx) {
  const RFastStmt* const* c = s.body.data();
  if (int r = Run(c[0], cx)) return r;
  if constexpr (N > 1) {
    if (int r = Run(c[1], cx)) return r;
  }
  if constexpr (N > 2) {
    if (int r = Run(c[2], cx)) return r;
  }
  if constexpr (N > 3) {
    if (int r = Run(c[3], cx)) return r;
  }
  return RES_OK;
}

// Empty blocks and blocks of more than 4 statements use the loop; blocks of one never get here,
// because Statement collapses them.
TFastExec BlockFn(size_t count) {
  switch (count) {
    case 2: return SBlockOf<2>;
    case 3: return SBlockOf<3>;
    case 4: return SBlockOf<4>;
    default: return SBlock;
  }
}

int SAssignTree(const RFastStmt& s, RContext& cx) { return Assign(cx, *s.tok); }

int SCall(const RFastStmt& s, RContext& cx) { return Call(cx, *s.tok, *cx.result); }

int SReturn(const RFastStmt& s, RContext& cx) {
  const RToken& e = s.tok->items[0];
  double d;
  if (e.fast && FastTry(e.fast, cx, d)) StoreReal(*cx.result, d);
  else if (Eval(cx, e, *cx.result)) return RES_ERROR;
  return RES_EXIT;
}

int SIf(const RFastStmt& s, RContext& cx) {
  bool truth;
  if (int r = Truth(cx, s.tok->items[0], s.tok->position, u"Expression expected", truth)) return r;
  if (truth) return Run(s.a, cx);
  return s.b ? Run(s.b, cx) : RES_OK;
}

int SWhile(const RFastStmt& s, RContext& cx) {
  const RToken& n = *s.tok;
  for (;;) {
    bool truth;
    if (int r = Truth(cx, n.items[0], n.position, u"Boolean expression expected", truth)) return r;
    if (!truth) return RES_OK;
    int r = Run(s.a, cx);
    if (r == RES_BREAK) return RES_OK;
    if (r != RES_OK && r != RES_CONTINUE) return r;
    if (!Budget(cx, n)) return RES_ERROR;
  }
}

int SDo(const RFastStmt& s, RContext& cx) {
  const RToken& n = *s.tok;
  for (;;) {
    int r = Run(s.a, cx);
    if (r == RES_BREAK) return RES_OK;
    if (r != RES_OK && r != RES_CONTINUE) return r;
    bool truth;
    if ((r = Truth(cx, n.items[1], n.position, u"Boolean expression expected", truth))) return r;
    if (truth) return RES_OK;
    if (!Budget(cx, n)) return RES_ERROR;
  }
}

int SFor(const RFastStmt& s, RContext& cx) {
  const RToken& n = *s.tok;
  int r = RunForEffect(s.b, cx);
  if (r) return r;
  for (;;) {
    bool truth;
    if ((r = Truth(cx, n.items[1], n.position, u"Expression expected", truth))) return r;
    if (!truth) return RES_OK;
    r = Run(s.a, cx);
    if (r == RES_BREAK) return RES_OK;
    if (r != RES_OK && r != RES_CONTINUE) return r;
    if ((r = RunForEffect(s.c, cx))) return r;
    if (!Budget(cx, n)) return RES_ERROR;
  }
}

// for (init; i < k; i += c) with a local i and constants k and c: the condition
// and the step work on the slot directly while it holds a real without an old
// text, with the same tolerant comparison; otherwise they run the general way.
template <int32_t OP>
int SForNumeric(const RFastStmt& s, RContext& cx) {
  // The limit and increment come from the constant tokens that NumericFor checked; for -= the
  // increment is negated.
  const RToken& n = *s.tok;
  const RToken& step = n.items[2];
  const int32_t slot = step.items[0].slot;
  const double limit = n.items[1].items[1].value.val;
  const double inc = step.ind == OP_ADD_ASSIGN ? step.items[1].value.val : -step.items[1].value.val;
  int r = RunForEffect(s.b, cx);
  if (r) return r;
  for (;;) {
    const RVariable& v = cx.frame[slot];
    bool truth;
    // Example with OP_LT, limit 10 and i = 9: RealOperation turns 9 into a truth value of at least
    // 0.5, so the body runs. A non-real or absent slot uses the full condition.
    if (v.ind >= 0 && v.simplevalue.IsReal()) {
      double l = v.simplevalue.val;
      RealOperation(OP, l, limit);
      truth = l >= 0.5;
    } else if ((r = Truth(cx, n.items[1], n.position, u"Expression expected", truth))) {
      return r;
    }
    if (!truth) return RES_OK;
    r = Run(s.a, cx);
    if (r == RES_BREAK) return RES_OK;
    if (r != RES_OK && r != RES_CONTINUE) return r;
    RVariable& w = cx.frame[slot];
    // Only a slot holding a real without text is incremented directly; otherwise the step
    // statement runs as compiled.
    if (w.ind >= 0 && w.simplevalue.IsReal() && !w.simplevalue.HasText()) {
      w.simplevalue.val += inc;
    } else if ((r = RunForEffect(s.c, cx))) {
      return r;
    }
    if (!Budget(cx, n)) return RES_ERROR;
  }
}

bool LocalSimple(const RToken& t) { return t.kind == NODE_SIMPLEVAR && t.ind2 == OBJ_LOCAL && t.slot >= 0; }
bool RealConstant(const RToken& t) { return t.kind == NODE_CONST && t.value.IsReal(); }

// The numeric form of a for statement that counts a local against a constant, or null.
TFastExec NumericFor(const RToken& n) {
  const RToken& cond = n.items[1];
  const RToken& step = n.items[2];
  // The condition must compare a local with a frame slot against a real constant, and the step
  // must add or subtract a real constant to or from that same slot.
  if (cond.kind != NODE_BINARY || cond.items.size() != 2 || !LocalSimple(cond.items[0]) || !RealConstant(cond.items[1]))
    return nullptr;
  if (step.kind != NODE_ASSIGN || (step.ind != OP_ADD_ASSIGN && step.ind != OP_SUB_ASSIGN) ||
      !LocalSimple(step.items[0]) || step.items[0].slot != cond.items[0].slot || !RealConstant(step.items[1]))
    return nullptr;
  // Any other comparison, such as equality, returns null and uses SFor.
  switch (cond.ind) {
    case OP_LT: return SForNumeric<OP_LT>;
    case OP_LE: return SForNumeric<OP_LE>;
    case OP_GT: return SForNumeric<OP_GT>;
    case OP_GE: return SForNumeric<OP_GE>;
    case OP_NE: return SForNumeric<OP_NE>;
    default: return nullptr;
  }
}

int SRepeat(const RFastStmt& s, RContext& cx) {
  const RToken& n = *s.tok;
  RValue count;
  if (int r = Eval(cx, n.items[0], count)) return r;
  if (count.IsString()) return Fail(cx, n.position, u"Repeat count must be a number");
  int64_t times = RoundInt64(count.val);
  for (int64_t i = 0; i < times; ++i) {
    int r = Run(s.a, cx);
    if (r == RES_BREAK) return RES_OK;
    if (r != RES_OK && r != RES_CONTINUE) return r;
    if (!Budget(cx, n)) return RES_ERROR;
  }
  return RES_OK;
}

// Gives every statement node of the tree its compiled form.
class CStatementBuilder {
 public:
  explicit CStatementBuilder(std::deque<RFastStmt>& stmts) : s_stmts(stmts) {}

  // Recursive: each sub-statement is compiled first, and a block of one statement shares its
  // child's compiled form.
  const RFastStmt* Statement(RToken& n) {
    if (n.kind == NODE_BLOCK && n.items.size() == 1) {
      // A block of one statement runs as that statement.
      n.stmt = Statement(n.items[0]);
      return n.stmt;
    }
    // A deque keeps earlier elements in place as more are added, so the stored pointers stay
    // valid.
    RFastStmt& s = s_stmts.emplace_back();
    s.tok = &n;
    s.fn = STree;
    switch (n.kind) {
      case NODE_BLOCK:
        for (RToken& c : n.items) s.body.push_back(Statement(c));
        s.fn = BlockFn(s.body.size());
        break;
      case NODE_ASSIGN:
        s.node = n.fast;
        // An assignment uses its node's fast statement when it has one, else the general
        // assignment.
        s.fn = n.fast ? n.fast->run : SAssignTree;
        break;
      case NODE_CALL: s.fn = SCall; break;
      case NODE_RETURN: s.fn = SReturn; break;
      case NODE_IF:
        s.a = Statement(n.items[1]);
        if (n.items.size() > 2) s.b = Statement(n.items[2]);
        s.fn = SIf;
        break;
      case NODE_WHILE: s.a = Statement(n.items[1]); s.fn = SWhile; break;
      case NODE_DO: s.a = Statement(n.items[0]); s.fn = SDo; break;
      case NODE_REPEAT: s.a = Statement(n.items[1]); s.fn = SRepeat; break;
      case NODE_FOR:
        s.b = Statement(n.items[0]);
        s.c = Statement(n.items[2]);
        s.a = Statement(n.items[3]);
        s.fn = NumericFor(n);
        if (!s.fn) s.fn = SFor;
        break;
      case NODE_VARDECL: s.fn = SNothing; break;
      // with and switch run as tree nodes, but their sub-statements get compiled forms, which Exec
      // finds through each token's stmt.
      case NODE_WITH: Statement(n.items[1]); break;
      case NODE_SWITCH:
        for (size_t i = 1; i < n.items.size(); ++i) Statement(n.items[i]);
        break;
      default:
        break;
    }
    n.stmt = &s;
    return &s;
  }

 private:
  std::deque<RFastStmt>& s_stmts;
};

// Lowest usable stack address of this thread, with room kept for handlers and the C library.
char* FindStackLimit() {
  pthread_attr_t attr;
  void* base = nullptr;
  size_t size = 0;
  // pthread_getattr_np reports the current thread's stack; on failure no limit is found.
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
  pthread_attr_getstack(&attr, &base, &size);
  pthread_attr_destroy(&attr);
  // base is the stack's lowest address. Stacks of 4 MiB or more keep 1 MiB of room, smaller ones a
  // quarter; an 8 MiB stack gives base + 1 MiB and a 2 MiB one base + 512 KiB.
  size_t reserve = size >= (size_t(4) << 20) ? (size_t(1) << 20) : size / 4;
  return static_cast<char*>(base) + reserve;
}

}  // namespace

thread_local char* t_stack_floor = nullptr;

char* ExecuteStackFloorFind() {
  char* limit = FindStackLimit();
  // A null result is replaced by address 1, which lies below any stack address.
  t_stack_floor = limit ? limit : reinterpret_cast<char*>(1);
  return t_stack_floor;
}

void ExecuteSetStepBudget(int64_t steps) {
  // Zero or a negative count turns the budget off.
  Interpreter().i_budgetOn = steps > 0;
  Interpreter().i_budgetLeft = steps;
}

namespace {
// Refusals stay out of line, so that running code sets up no message text.
[[gnu::cold, gnu::noinline]] bool Refuse(CCode* code, const char16_t* message) {
  ErrorRecord(code, 1, message);
  return false;
}
[[gnu::cold, gnu::noinline]] int NotAProgram(RContext& cx, const RToken& root) {
  return Fail(cx, root.position, u"This is not a program.");
}
}  // namespace

namespace {
[[gnu::always_inline]] inline bool RunCode(CInstance* self, CInstance* other, CCode* code, RValue& value) {
  // Cleared on every entry so that this run's first error is the one recorded.
  ErrorClearFlag();
  if (!code || !code->i_compiled) return Refuse(code, u"Internal Error: Executing non-compiled code.");
  // Constants give their stored value and need no instance, stack room or budget step.
  if (code->i_kind == CODE_CONSTANT) {
    value = code->i_value;
    return true;
  }
  if (!self || !other) return Refuse(code, u"Internal Error: Executing code for nil instance.");
  if (!ExecuteStackRoomLeft()) return Refuse(code, u"Script calls are nested too deeply.");
  if (g_signal_pending) return Interrupted(code, 1);
  // Each run of code takes one budget step; the last step fails.
  if (RInterpreterState& s = Interpreter(); s.i_budgetOn && --s.i_budgetLeft <= 0)
    return Refuse(code, u"Step limit reached.");
  RContext cx{self, other, code, nullptr, nullptr, &value};
  RLocalFrame local(code);
  cx.frame = local.frame;
  int r;
  const RToken& root = code->i_token;
  // Expressions are evaluated into the value, an empty program does nothing, block programs run as
  // statements, and any other root is an error.
  if (code->i_kind == CODE_EXPRESSION) r = Eval(cx, root, value);
  else if (root.kind == NODE_EMPTY_PROGRAM) r = RES_OK;
  else if (root.kind == NODE_BLOCK) r = Exec(cx, root);
  else r = NotAProgram(cx, root);
  // Any code but RES_ERROR, including EXIT from a return, is success.
  return r != RES_ERROR;
}

bool RunCodeValue(CInstance* self, CInstance* other, CCode* code, RValue& value) {
  if (RunCode(self, other, code, value)) return true;
  value.SetString(u"ERROR");
  return false;
}
}  // namespace

bool ExecuteCode(CInstance* self, CInstance* other, CCode* code, RValue& value) {
  // On failure `value` is left as the run left it; ExecuteCodeValue sets it to "ERROR" instead.
  return RunCode(self, other, code, value);
}

bool ExecuteCodeValue(CInstance* self, CInstance* other, CCode* code, RValue& value) {
  return RunCodeValue(self, other, code, value);
}

int ExecuteAssignTree(RExecContext& cx, const RToken& n) { return Assign(cx, n); }

void ExecuteCompile(CCode& code, RFastStore& store) {
  // Only programs whose root is a block get compiled statements; everything else runs as a tree.
  if (code.i_kind == CODE_PROGRAM && code.i_token.kind == NODE_BLOCK)
    CStatementBuilder(store.stmts).Statement(code.i_token);
}

bool ExecuteCodeReport(CInstance* self, CInstance* other, CCode* code, RValue& value) {
  if (ExecuteCode(self, other, code, value)) return true;
  // The message, with its callers' lines, is shown as non-fatal, and the flag is then cleared for
  // the next run.
  ErrorReport(ErrorMessage(), false);
  ErrorClearFlag();
  return false;
}
