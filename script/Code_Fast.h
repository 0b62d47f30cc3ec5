#pragma once
// Fast nodes: the real arithmetic of a compiled tree, compiled once more into
// small records that each carry the function evaluating them, specialised for
// their operands (constants and local slots are read in place, without a call).
//
// A fast node only ever tries: it answers false when a value is not a real, a
// variable or element does not exist, or the operation would be an error. It
// has changed nothing then, and the caller runs the tree node the general way,
// which reports the error with its message and place. Only nodes without side
// effects (the tree's `pure` nodes) and plain assignments of them are compiled.
#include <bit>
#include <cstdint>
#include <deque>
#include <vector>

#include "script/Code_ExecContext.h"
#include "script/Code_Main.h"

struct RFastNode;
struct RFastStmt;

// What a fast node gives when it cannot: a NaN with a payload that no
// arithmetic makes from other values. Results come back in a register, so
// chains of real arithmetic do not pass every value through memory. A real
// that happens to carry these very bits only takes the general way.
constexpr uint64_t kFastFailBits = 0x7ffc0de0fa11ed00ULL;
inline double FastFail() { return std::bit_cast<double>(kFastFailBits); }
inline bool FastFailed(double d) { return std::bit_cast<uint64_t>(d) == kFastFailBits; }

// Evaluates a node; for an assignment, performs it (any other result than
// FastFail() then means done).
using TFastReal = double (*)(const RFastNode& x, RExecContext& cx);
// Runs a statement and gives its result code.
using TFastExec = int (*)(const RFastStmt& s, RExecContext& cx);

// One operand as its parent reads it: a constant, a local slot, an argument
// slot (argument0 ... argument15) or a node.
struct RFastOperand {
  const RFastNode* node = nullptr;
  int32_t slot = -1;
  int32_t arg = -1;
  double k = 0;
};

struct RFastNode {
  TFastReal fn = nullptr;
  RFastOperand a, b;  // operator operands, or the array indices of a variable
  RFastOperand c;     // the value of an assignment
  int32_t op = 0;     // operator, or assignment operator
  int32_t obj = 0;    // object number of a variable
  int32_t ind = 0;    // variable index
  int32_t slot = -1;  // local slot of a variable, or argument number
  int32_t nidx = 0;   // number of array indices of a variable
  mutable RVarCache cache;   // where the variable was last found
  // Of an assignment: the statement that tries `fn` and else assigns the general way.
  TFastExec run = nullptr;
};

inline bool FastTry(const RFastNode* f, RExecContext& cx, double& d) {
  d = f->fn(*f, cx);
  return !FastFailed(d);
}

// A statement compiled for its kind: the function that runs it and its
// compiled sub-statements, so that running code switches on no node kind.

struct RFastStmt {
  TFastExec fn = nullptr;
  const RToken* tok = nullptr;                 // the tree node it was made from
  const RFastNode* node = nullptr;             // the fast node of an assignment
  std::vector<const RFastStmt*> body;          // statements of a block
  const RFastStmt* a = nullptr;                // then / loop body
  const RFastStmt* b = nullptr;                // else / initial statement of a for
  const RFastStmt* c = nullptr;                // step statement of a for
};

// Everything compiled for one piece of code; the tree points into it.
struct RFastStore {
  std::deque<RFastNode> nodes;
  std::deque<RFastStmt> stmts;
};

// The general assignment of the interpreter, for assignments that the fast way cannot do.
int ExecuteAssignTree(RExecContext& cx, const RToken& n);

// Builds the fast nodes of a freshly compiled tree.
void FastCompile(CCode& code, RFastStore& store);

// A real stored as a fresh real value: an old text does not survive a new value.
[[gnu::noinline]] void StoreRealSlow(RValue& v, double d);
inline void StoreReal(RValue& v, double d) {
  if (v.HasText()) [[unlikely]] StoreRealSlow(v, d);
  else v.SetReal(d);
}

// The value of a pure node as a real, when the fast way can give it.
// A fast node's real into `d`; false when it cannot give one.
inline bool FastTry(const RFastNode* f, RExecContext& cx, double& d);

inline bool FastReal(RExecContext& cx, const RToken& n, double& d) {
  if (n.kind == NODE_CONST) {
    d = n.value.val;
    return n.value.IsReal();
  }
  return n.fast && FastTry(n.fast, cx, d);
}
