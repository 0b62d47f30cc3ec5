/*
 * Turns pure expressions and assignments of a compiled token tree into fast nodes that compute
 * reals, and holds the functions those nodes run. CFastBuilder walks the tree children first, so
 * an operand's fast node exists before its parent's, and appends each node to the store's deque,
 * whose growth keeps earlier node addresses valid. The function of each node is picked from static
 * tables of template instances by operator and by the shape of each operand: constant, local slot,
 * argument or nested node. A try returns false when it cannot give a real, as for a string, a
 * missing variable or an out-of-range index. An assignment statement then runs again through
 * ExecuteAssignTree on its token.
 */
#include "script/Code_Fast.h"

#include "script/Code_Operator.h"
#include "script/Code_Script.h"
#include "script/Code_Instance.h"

namespace {

// The nodes are written as tries that give their real through `d`; the node
// table holds them behind AsFast, which gives the real back in a register.
using TFastTry = bool (*)(const RFastNode& x, RExecContext& cx, double& d);

// Adapts a try to the table's signature: the real in a register on success, else whatever
// FastFail() returns.
template <TFastTry F>
double AsFast(const RFastNode& x, RExecContext& cx) {
  double d;
  return F(x, cx, d) ? d : FastFail();
}

// ---- operands ----

struct OpK {
  // A constant operand, which never fails.
  static bool Get(const RFastOperand& o, RExecContext&, double& d) {
    d = o.k;
    return true;
  }
};
struct OpL {
  static bool Get(const RFastOperand& o, RExecContext& cx, double& d) {
    // A slot whose ind is negative has not been assigned yet, so it fails like a string does.
    const RVariable& v = cx.frame[o.slot];
    if (v.ind < 0 || v.simplevalue.IsString()) return false;
    d = v.simplevalue.val;
    return true;
  }
};
struct OpA {
  static bool Get(const RFastOperand& o, RExecContext&, double& d) {
    // o.arg indexes the arguments of the running script call.
    const RValue& v = ScriptArgs()[o.arg];
    if (v.IsString()) return false;
    d = v.val;
    return true;
  }
};
struct OpN {
  // Evaluates a nested fast node, such as the inner sum in (a + b) * c.
  static bool Get(const RFastOperand& o, RExecContext& cx, double& d) { return FastTry(o.node, cx, d); }
};

// The runtime form of the shapes: nested node, then local slot, then argument, else constant.
inline bool Operand(const RFastOperand& o, RExecContext& cx, double& d) {
  if (o.node) return OpN::Get(o, cx, d);
  if (o.slot >= 0) return OpL::Get(o, cx, d);
  if (o.arg >= 0) return OpA::Get(o, cx, d);
  return OpK::Get(o, cx, d);
}

// ---- variables ----

// The list that holds a plain variable that is not local: self's, or the
// globals' once the name was declared global.
inline CVariableList& PlainList(const RFastNode& x, RExecContext& cx) {
  // Only an unqualified name goes to the globals once declared global; an explicit self name
  // always stays in self's list.
  if (x.obj == OBJ_NONE && GlobalVarIsDeclared(x.ind)) [[unlikely]] return GlobalVars();
  return Core(cx.self)->i_vars;
}

// The storage of a plain variable: a local slot, or a user variable of self or
// of the global list. Null when it does not exist and `create` is false.
[[gnu::always_inline]] inline RVariable* PlainVar(const RFastNode& x, RExecContext& cx, bool create) {
  // With `create`, setting ind marks the slot as assigned, so the same slot reads back as
  // existing.
  if (x.obj == OBJ_LOCAL) {
    RVariable& v = cx.frame[x.slot];
    if (create) v.ind = x.ind;
    return v.ind >= 0 ? &v : nullptr;
  }
  CVariableList& list = PlainList(x, cx);
  // x.cache is handed to both lookups so repeated runs of this node can reuse the earlier result.
  return create ? &list.FindOrAddCached(x.ind, x.cache) : list.FindCached(x.ind, x.cache);
}

// Combined array index from the index operands; false when out of range.
inline bool ArrayIndex(const RFastNode& x, RExecContext& cx, int32_t& arr) {
  // With two indices i 2 and j 3, arr becomes 2 * ARRAY_ROW + 3; a variable with no index uses
  // element 0.
  arr = 0;
  if (x.nidx == 0) return true;
  double a;
  if (!Operand(x.a, cx, a)) return false;
  int32_t i = RoundInt32(a);
  // Each index must lie in [0, ARRAY_ROW); a negative rounded value fails here.
  if (i < 0 || i >= ARRAY_ROW) return false;
  arr = i;
  if (x.nidx > 1) {
    if (!Operand(x.b, cx, a)) return false;
    int32_t j = RoundInt32(a);
    if (j < 0 || j >= ARRAY_ROW) return false;
    arr = i * ARRAY_ROW + j;
  }
  return true;
}

// A missing element (null) or a string fails, so the caller falls back.
inline bool RealOf(const RValue* e, double& d) {
  if (!e || e->IsString()) return false;
  d = e->val;
  return true;
}

bool FLocal(const RFastNode& x, RExecContext& cx, double& d) { return OpL::Get(x.a, cx, d); }

// x.slot holds the argument number, set by the builder from the built-in's offset after argument0.
bool FArgument(const RFastNode& x, RExecContext&, double& d) { return RealOf(&ScriptArgs()[x.slot], d); }

// A built-in variable of self whose handler only reads (x, y, hspeed, ...).
bool FBuiltin(const RFastNode& x, RExecContext& cx, double& d) {
  // A direct real reader is preferred when there is a self; otherwise the general getter is used
  // only for built-ins flagged b_plain.
  const RBuiltinVar* b = BuiltinVarGet(x.ind);
  if (b && b->b_real && cx.self) {
    d = b->b_real(cx.self);
    return true;
  }
  RValue v;
  return b && b->b_plain && b->b_get(cx.self, 0, v) && RealOf(&v, d);
}

// A variable that does not exist yet fails rather than reading as zero.
bool FPlain(const RFastNode& x, RExecContext& cx, double& d) {
  const RVariable* v = PlainVar(x, cx, false);
  return v && RealOf(&v->simplevalue, d);
}

// The general form for zero, one or two indices, used when no specialised element function was
// chosen.
bool FElement(const RFastNode& x, RExecContext& cx, double& d) {
  int32_t arr;
  if (!ArrayIndex(x, cx, arr)) return false;
  const RVariable* v = PlainVar(x, cx, false);
  return v && RealOf(v->Element(arr), d);
}

// a[i] of a local, instance or global array, with one bounds check.
template <class I>
bool FElement1(const RFastNode& x, RExecContext& cx, double& d) {
  double a;
  if (!I::Get(x.a, cx, a)) return false;
  int32_t i = RoundInt32(a);
  // The unsigned cast turns a negative index into a huge one, so one comparison rejects both ends:
  // -1 fails as surely as ARRAY_ROW does.
  if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(ARRAY_ROW)) return false;
  const RVariable* v = PlainVar(x, cx, false);
  return v && RealOf(v->Element1(i), d);
}

// The row and column of a two-dimensional index, each checked once.
inline bool RowColumn(const RFastNode& x, RExecContext& cx, int32_t& row, int32_t& col) {
  double a, b;
  if (!Operand(x.a, cx, a) || !Operand(x.b, cx, b)) return false;
  row = RoundInt32(a);
  col = RoundInt32(b);
  // Both operands are evaluated before either is checked.
  return static_cast<uint32_t>(row) < static_cast<uint32_t>(ARRAY_ROW) &&
         static_cast<uint32_t>(col) < static_cast<uint32_t>(ARRAY_ROW);
}

// a[i, j] of a local, instance or global array.
bool FElement2(const RFastNode& x, RExecContext& cx, double& d) {
  int32_t row, col;
  if (!RowColumn(x, cx, row, col)) return false;
  const RVariable* v = PlainVar(x, cx, false);
  return v && RealOf(v->Element2(row, col), d);
}

// Table index is the operand shape: 0 constant, 1 local, 2 argument, 3 node.
template <template <class> class F>
TFastReal ByShape(int s) {
  static constexpr TFastReal table[4] = {AsFast<F<OpK>::fn>, AsFast<F<OpL>::fn>, AsFast<F<OpA>::fn>,
                                         AsFast<F<OpN>::fn>};
  return table[s];
}

template <class I>
struct Element1 {
  static constexpr TFastTry fn = FElement1<I>;
};

// ---- operators ----

template <int32_t OP>
bool FUnary(const RFastNode& x, RExecContext& cx, double& d) {
  // OP_NOT gives 1 below 0.5 and 0 otherwise, so 0.3 gives 1 and 0.7 gives 0; OP_BITNOT rounds
  // first, so 5 gives -6; OP_PLUS keeps the value.
  if (!Operand(x.a, cx, d)) return false;
  if (OP == OP_MINUS) d = -d;
  else if (OP == OP_NOT) d = d < 0.5 ? 1 : 0;
  else if (OP == OP_BITNOT) d = static_cast<double>(~RoundInt64(d));
  return true;
}

template <int32_t OP, class A, class B>
bool FBinary(const RFastNode& x, RExecContext& cx, double& d) {
  double r;
  if (!A::Get(x.a, cx, d) || !B::Get(x.b, cx, r)) return false;
  // RealOperation leaves its result in d; when it returns false the node fails and no result is
  // given.
  return RealOperation(OP, d, r);
}

template <int32_t OP>
TFastReal BinaryFor(int sa, int sb) {
  // Sixteen instances per operator, rows by the left operand's shape and columns by the right's,
  // so no shape test is left for run time.
  static constexpr TFastReal table[4][4] = {
      {AsFast<FBinary<OP, OpK, OpK>>, AsFast<FBinary<OP, OpK, OpL>>, AsFast<FBinary<OP, OpK, OpA>>,
       AsFast<FBinary<OP, OpK, OpN>>},
      {AsFast<FBinary<OP, OpL, OpK>>, AsFast<FBinary<OP, OpL, OpL>>, AsFast<FBinary<OP, OpL, OpA>>,
       AsFast<FBinary<OP, OpL, OpN>>},
      {AsFast<FBinary<OP, OpA, OpK>>, AsFast<FBinary<OP, OpA, OpL>>, AsFast<FBinary<OP, OpA, OpA>>,
       AsFast<FBinary<OP, OpA, OpN>>},
      {AsFast<FBinary<OP, OpN, OpK>>, AsFast<FBinary<OP, OpN, OpL>>, AsFast<FBinary<OP, OpN, OpA>>,
       AsFast<FBinary<OP, OpN, OpN>>},
  };
  return table[sa][sb];
}

TFastReal BinaryFn(int32_t op, int sa, int sb) {
  switch (op) {
    case OP_PLUS: return BinaryFor<OP_PLUS>(sa, sb);
    case OP_MINUS: return BinaryFor<OP_MINUS>(sa, sb);
    case OP_MUL: return BinaryFor<OP_MUL>(sa, sb);
    case OP_DIV: return BinaryFor<OP_DIV>(sa, sb);
    case OP_INTDIV: return BinaryFor<OP_INTDIV>(sa, sb);
    case OP_MOD: return BinaryFor<OP_MOD>(sa, sb);
    case OP_AND: return BinaryFor<OP_AND>(sa, sb);
    case OP_OR: return BinaryFor<OP_OR>(sa, sb);
    case OP_XOR: return BinaryFor<OP_XOR>(sa, sb);
    case OP_BITOR: return BinaryFor<OP_BITOR>(sa, sb);
    case OP_BITAND: return BinaryFor<OP_BITAND>(sa, sb);
    case OP_BITXOR: return BinaryFor<OP_BITXOR>(sa, sb);
    case OP_SHL: return BinaryFor<OP_SHL>(sa, sb);
    case OP_SHR: return BinaryFor<OP_SHR>(sa, sb);
    case OP_LT: return BinaryFor<OP_LT>(sa, sb);
    case OP_LE: return BinaryFor<OP_LE>(sa, sb);
    // A binary node carrying OP_ASSIGN is evaluated as an equality test.
    case OP_EQ: case OP_ASSIGN: return BinaryFor<OP_EQ>(sa, sb);
    case OP_NE: return BinaryFor<OP_NE>(sa, sb);
    case OP_GE: return BinaryFor<OP_GE>(sa, sb);
    case OP_GT: return BinaryFor<OP_GT>(sa, sb);
    // A null function makes Expression discard the node, leaving the token to the tree walker.
    default: return nullptr;
  }
}

// ---- assignments ----

template <TFastTry F>
int SAssignWith(const RFastStmt& s, RExecContext& cx) {
  // Statement form: 0 when the try succeeded, otherwise the whole assignment is redone through the
  // tree from its token.
  double d;
  if (F(*s.node, cx, d)) return 0;
  return ExecuteAssignTree(cx, *s.tok);
}

// An assignment's fast function with its statement form.
struct RAssignFns {
  TFastReal fn;
  TFastExec run;
};
// An assignment's try as a node: anything but FastFail() means it was done,
// whatever real was assigned.
template <TFastTry F>
double AsDone(const RFastNode& x, RExecContext& cx) {
  // The assigned real is thrown away; only success or FastFail() matters to a caller that uses
  // this as a node.
  double d;
  return F(x, cx, d) ? 0.0 : FastFail();
}
template <TFastTry F>
constexpr RAssignFns AssignFns = {AsDone<F>, SAssignWith<F>};

// Maps each compound-assignment token to the binary operator it applies; any token not listed maps
// to OP_BITXOR.
int32_t CompoundOperator(int32_t op) {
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

// A compound operator chosen at run time: the common ones inline, the rest
// through the general table of real operations.
inline bool CompoundReal(int32_t op, double& current, double d) {
  // The three common operators avoid the call into RealOperation.
  switch (op) {
    case OP_PLUS: current += d; return true;
    case OP_MINUS: current -= d; return true;
    case OP_MUL: current *= d; return true;
    default: return RealOperation(op, current, d);
  }
}

// Combines the current real of `e` with `d` by the compound operator; false
// (nothing changed) when there is no current real or the operation fails.
inline bool Combine(const RFastNode& x, const RValue* e, double& d) {
  // For `a += 2` with a at 3, current becomes 5 and d is replaced by 5, the value then stored.
  if (!e || e->IsString()) return false;
  double current = e->val;
  if (!CompoundReal(x.op, current, d)) return false;
  d = current;
  return true;
}

// `local = value` (OP 0) and `local op= value` (OP the operator, or -1 for
// the operator in x.op).
template <int32_t OP, class C>
bool FAssignLocal(const RFastNode& x, RExecContext& cx, double& d) {
  // The value is read before the slot; with OP -1 the operator comes from x.op at run time, as for
  // `/=`.
  if (!C::Get(x.c, cx, d)) return false;
  RVariable& v = cx.frame[x.slot];
  if (OP != 0) {
    if (v.ind < 0 || v.simplevalue.IsString()) return false;
    double current = v.simplevalue.val;
    if (!(OP > 0 ? RealOperation(OP, current, d) : CompoundReal(x.op, current, d))) return false;
    d = current;
  }
  // Setting ind marks the slot as assigned so later OpL reads accept it.
  v.ind = x.ind;
  StoreReal(v.simplevalue, d);
  StoreReal(*cx.result, d);
  return true;
}

// Any other plain target: user variables of self or the globals, elements of arrays.
bool FAssignPlain(const RFastNode& x, RExecContext& cx, double& d) {
  int32_t arr;
  // Index and value are evaluated before the target is looked up.
  if (!ArrayIndex(x, cx, arr) || !Operand(x.c, cx, d)) return false;
  RValue* e;
  // A compound operator needs an existing real element; a plain `=` creates the variable and
  // element if needed.
  if (x.op) {
    RVariable* v = PlainVar(x, cx, false);
    e = v ? const_cast<RValue*>(v->Element(arr)) : nullptr;
    if (!Combine(x, e, d)) return false;
  } else {
    e = &PlainVar(x, cx, true)->ElementForWrite(arr);
  }
  StoreReal(*e, d);
  StoreReal(*cx.result, d);
  return true;
}

// `x = value` and `x op= value` on a built-in variable of self whose handlers
// only read and store (x, y, hspeed, ...): through its own setter, so what the
// setter also updates (the bounding box, speed and direction) stays the same.
bool FAssignBuiltin(const RFastNode& x, RExecContext& cx, double& d) {
  const RBuiltinVar* b = BuiltinVarGet(x.ind);
  // Only a plain, writable built-in with a setter qualifies; anything else falls back to the tree.
  if (!b || !b->b_plain || !b->b_writable || !b->b_set || !Operand(x.c, cx, d)) return false;
  // With a real setter and a self, the value goes straight in as a real without building an
  // RValue.
  if (b->b_setreal && cx.self) {
    if (x.op) {
      double current = b->b_real(cx.self);
      if (!CompoundReal(x.op, current, d)) return false;
      d = current;
    }
    b->b_setreal(cx.self, d);
    StoreReal(*cx.result, d);
    return true;
  }
  if (x.op) {
    RValue current;
    if (!b->b_get(cx.self, 0, current) || !Combine(x, &current, d)) return false;
  }
  // The general setter may refuse the value, which fails the node before the result is stored.
  if (!b->b_set(cx.self, 0, RValue(d))) return false;
  StoreReal(*cx.result, d);
  return true;
}

// a[i] = value and a[i] op= value on a local, instance or global array.
template <class I, class C>
bool FAssignElement1(const RFastNode& x, RExecContext& cx, double& d) {
  double a;
  if (!I::Get(x.a, cx, a)) return false;
  int32_t i = RoundInt32(a);
  // The index is checked before the value operand is evaluated, so an out-of-range index skips
  // evaluating the value.
  if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(ARRAY_ROW) || !C::Get(x.c, cx, d)) return false;
  RValue* e;
  if (x.op) {
    RVariable* v = PlainVar(x, cx, false);
    e = v ? const_cast<RValue*>(v->Element1(i)) : nullptr;
    if (!Combine(x, e, d)) return false;
  } else {
    e = &PlainVar(x, cx, true)->Element1ForWrite(i);
  }
  StoreReal(*e, d);
  StoreReal(*cx.result, d);
  return true;
}

// a[i, j] = value and a[i, j] op= value.
bool FAssignElement2(const RFastNode& x, RExecContext& cx, double& d) {
  int32_t row, col;
  if (!RowColumn(x, cx, row, col) || !Operand(x.c, cx, d)) return false;
  RValue* e;
  if (x.op) {
    RVariable* v = PlainVar(x, cx, false);
    e = v ? const_cast<RValue*>(v->Element2(row, col)) : nullptr;
    if (!Combine(x, e, d)) return false;
  } else {
    e = &PlainVar(x, cx, true)->Element2ForWrite(row, col);
  }
  StoreReal(*e, d);
  StoreReal(*cx.result, d);
  return true;
}

template <class I>
RAssignFns AssignElement1For(int sc) {
  // One entry per value shape, for a fixed index shape I.
  static constexpr RAssignFns table[4] = {
      AssignFns<FAssignElement1<I, OpK>>, AssignFns<FAssignElement1<I, OpL>>,
      AssignFns<FAssignElement1<I, OpA>>, AssignFns<FAssignElement1<I, OpN>>};
  return table[sc];
}

// si is the index operand's shape and sc the value's.
RAssignFns AssignElement1Fn(int si, int sc) {
  switch (si) {
    case 0: return AssignElement1For<OpK>(sc);
    case 1: return AssignElement1For<OpL>(sc);
    case 2: return AssignElement1For<OpA>(sc);
    default: return AssignElement1For<OpN>(sc);
  }
}

// local = a op b in one step, for the four arithmetic operators.
template <int32_t OP, class A, class B>
bool FAssignLocalBinary(const RFastNode& x, RExecContext& cx, double& d) {
  // x.c.node is the fast node of the binary value; its operands are read directly so that node's
  // own function is skipped.
  const RFastNode& e = *x.c.node;
  double r;
  if (!A::Get(e.a, cx, d) || !B::Get(e.b, cx, r) || !RealOperation(OP, d, r)) return false;
  RVariable& v = cx.frame[x.slot];
  v.ind = x.ind;
  StoreReal(v.simplevalue, d);
  StoreReal(*cx.result, d);
  return true;
}

// One row per left shape; the column is chosen by the right operand's shape.
template <int32_t OP, class A>
constexpr RAssignFns AssignLocalBinaryRow[4] = {
    AssignFns<FAssignLocalBinary<OP, A, OpK>>, AssignFns<FAssignLocalBinary<OP, A, OpL>>,
    AssignFns<FAssignLocalBinary<OP, A, OpA>>, AssignFns<FAssignLocalBinary<OP, A, OpN>>};

template <int32_t OP>
RAssignFns AssignLocalBinaryFor(int sa, int sb) {
  switch (sa) {
    case 0: return AssignLocalBinaryRow<OP, OpK>[sb];
    case 1: return AssignLocalBinaryRow<OP, OpL>[sb];
    case 2: return AssignLocalBinaryRow<OP, OpA>[sb];
    default: return AssignLocalBinaryRow<OP, OpN>[sb];
  }
}

// Other operators give null functions, and the builder then keeps the unfused local assignment.
RAssignFns AssignLocalBinaryFn(int32_t op, int sa, int sb) {
  switch (op) {
    case OP_PLUS: return AssignLocalBinaryFor<OP_PLUS>(sa, sb);
    case OP_MINUS: return AssignLocalBinaryFor<OP_MINUS>(sa, sb);
    case OP_MUL: return AssignLocalBinaryFor<OP_MUL>(sa, sb);
    case OP_DIV: return AssignLocalBinaryFor<OP_DIV>(sa, sb);
    default: return {nullptr, nullptr};
  }
}

template <int32_t OP>
RAssignFns AssignLocalFor(int sc) {
  static constexpr RAssignFns table[4] = {AssignFns<FAssignLocal<OP, OpK>>, AssignFns<FAssignLocal<OP, OpL>>,
                                          AssignFns<FAssignLocal<OP, OpA>>, AssignFns<FAssignLocal<OP, OpN>>};
  return table[sc];
}

// 0 is plain `=`; +, - and * are fixed in the instance; every other operator is read from x.op at
// run time.
RAssignFns AssignLocalFn(int32_t op, int sc) {
  switch (op) {
    case 0: return AssignLocalFor<0>(sc);
    case OP_PLUS: return AssignLocalFor<OP_PLUS>(sc);
    case OP_MINUS: return AssignLocalFor<OP_MINUS>(sc);
    case OP_MUL: return AssignLocalFor<OP_MUL>(sc);
    default: return AssignLocalFor<-1>(sc);
  }
}

// ---- building ----

class CFastBuilder {
 public:
  // The index of argument0; argument N is taken to sit N indices after it.
  explicit CFastBuilder(std::deque<RFastNode>& nodes) : b_nodes(nodes) {
    b_argument0 = BuiltinVarFind(u"argument0");
  }

  // Children first, so each operand's fast node exists when its parent is built. Constants get no
  // node; they become operands.
  void Walk(RToken& n) {
    for (RToken& child : n.items) Walk(child);
    if (n.kind == NODE_ASSIGN) n.fast = Assignment(n);
    else if (n.pure && n.kind != NODE_CONST) n.fast = Expression(n);
  }

 private:
  // A read of an argument node is folded into an argument operand, saving one call per use.
  RFastOperand Operand(const RToken& n) {
    RFastOperand o;
    if (n.kind == NODE_CONST) o.k = n.value.val;
    else if (n.kind == NODE_SIMPLEVAR && n.ind2 == OBJ_LOCAL && n.slot >= 0) o.slot = n.slot;
    else if (n.fast && n.fast->fn == AsFast<FArgument>) o.arg = n.fast->slot;
    else o.node = n.fast;
    return o;
  }
  // Must agree with the table order used by ByShape and the tables built from it.
  static int Shape(const RFastOperand& o) { return o.node ? 3 : o.arg >= 0 ? 2 : o.slot >= 0 ? 1 : 0; }

  // Object, index, slot and array indices of a variable node.
  void Target(const RToken& n, RFastNode& x) {
    // A simple variable carries its object in ind2; an array token keeps the object as its first
    // child and its indices after it.
    x.ind = n.ind;
    x.slot = n.slot;
    if (n.kind == NODE_SIMPLEVAR) {
      x.obj = n.ind2;
      return;
    }
    x.obj = RoundInt32(n.items[0].value.val);
    x.nidx = static_cast<int32_t>(n.items.size()) - 1;
    if (x.nidx > 0) x.a = Operand(n.items[1]);
    if (x.nidx > 1) x.b = Operand(n.items[2]);
  }

  const RFastNode* Expression(const RToken& n) {
    // The node is added before it is known to be usable and removed again at the end if no
    // function fits.
    RFastNode& x = b_nodes.emplace_back();
    switch (n.kind) {
      case NODE_SIMPLEVAR:
        Target(n, x);
        if (n.ind2 == OBJ_LOCAL) {
          x.a.slot = n.slot;
          x.fn = AsFast<FLocal>;
        } else if (n.ind < VAR_USER_FIRST && static_cast<uint32_t>(n.ind - b_argument0) < MAX_ARGUMENTS) {
          x.slot = n.ind - b_argument0;
          x.fn = AsFast<FArgument>;
        } else if (n.ind < VAR_USER_FIRST) {
          x.fn = AsFast<FBuiltin>;
        } else {
          x.fn = AsFast<FPlain>;
        }
        break;
      case NODE_VAR:
        Target(n, x);
        // One index uses the shape-specialised FElement1; two use FElement2; other counts use the
        // general FElement.
        x.fn = x.nidx == 1 ? ByShape<Element1>(Shape(x.a)) : x.nidx == 2 ? AsFast<FElement2> : AsFast<FElement>;
        break;
      case NODE_UNARY:
        x.a = Operand(n.items[0]);
        // Any other unary operator becomes FUnary<OP_PLUS>, which passes its operand through.
        x.fn = n.ind == OP_MINUS ? AsFast<FUnary<OP_MINUS>> : n.ind == OP_NOT ? AsFast<FUnary<OP_NOT>>
             : n.ind == OP_BITNOT ? AsFast<FUnary<OP_BITNOT>> : AsFast<FUnary<OP_PLUS>>;
        break;
      case NODE_BINARY:
        x.a = Operand(n.items[0]);
        x.b = Operand(n.items[1]);
        x.fn = BinaryFn(n.ind, Shape(x.a), Shape(x.b));
        break;
      default:
        break;
    }
    if (!x.fn) {
      b_nodes.pop_back();
      return nullptr;
    }
    return &x;
  }

  // An array target needs pure indices; a local needs a slot; otherwise only user variables of
  // self or unqualified names.
  static bool PlainTarget(const RToken& t) {
    if (t.kind == NODE_VAR) return t.pure;
    if (t.ind2 == OBJ_LOCAL) return t.slot >= 0;
    return (t.ind2 == OBJ_NONE || t.ind2 == OBJ_SELF) && t.ind >= VAR_USER_FIRST;
  }

  static bool BuiltinTarget(const RToken& t) {
    return t.kind == NODE_SIMPLEVAR && t.ind >= 0 && t.ind <= VAR_BUILTIN_LAST &&
           (t.ind2 == OBJ_NONE || t.ind2 == OBJ_SELF);
  }

  const RFastNode* Assignment(const RToken& n) {
    const RToken& t = n.items[0];
    const RToken& value = n.items[1];
    // An impure value or an unsupported target gets no fast node, so the tree walker runs the
    // assignment.
    if (!value.pure || !(PlainTarget(t) || BuiltinTarget(t))) return nullptr;
    RFastNode& x = b_nodes.emplace_back();
    Target(t, x);
    x.c = Operand(value);
    x.op = n.ind == OP_ASSIGN ? 0 : CompoundOperator(n.ind);
    RAssignFns fns = AssignFns<FAssignPlain>;
    // The built-in test comes first, since a built-in could also be unqualified.
    if (BuiltinTarget(t)) {
      fns = AssignFns<FAssignBuiltin>;
    } else if (t.kind == NODE_SIMPLEVAR && t.ind2 == OBJ_LOCAL) {
      fns = AssignLocalFn(x.op, Shape(x.c));
      // A plain `local = a op b` is fused into one step when the operator is one of the four
      // arithmetic ones.
      if (!x.op && value.kind == NODE_BINARY) {
        const RFastNode& e = *value.fast;
        RAssignFns fused = AssignLocalBinaryFn(value.ind, Shape(e.a), Shape(e.b));
        if (fused.fn) fns = fused;
      }
    } else if (t.kind == NODE_VAR && x.nidx == 1) {
      fns = AssignElement1Fn(Shape(x.a), Shape(x.c));
    } else if (t.kind == NODE_VAR && x.nidx == 2) {
      fns = AssignFns<FAssignElement2>;
    }
    // The node keeps both forms: fn for use inside expressions, run for use as a statement.
    x.fn = fns.fn;
    x.run = fns.run;
    return &x;
  }

  std::deque<RFastNode>& b_nodes;
  int32_t b_argument0;
};

}  // namespace

// Stores a real by assigning a freshly built RValue holding it.
void StoreRealSlow(RValue& v, double d) { v = RValue(d); }

// Builds fast nodes for the whole tree starting at the code's root token.
void FastCompile(CCode& code, RFastStore& store) { CFastBuilder(store.nodes).Walk(code.i_token); }
