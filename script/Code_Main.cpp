/*
 * Compiles script text into a tree in four phases: the lexer gives tokens, CResolver turns
 * identifiers into function, constant or variable tokens, CParser builds the RToken tree, and
 * CPostProcess marks locals, simplifies variable nodes, folds constant operators and sets each
 * node's pure flag. Unless the tree engine is chosen, CCode::Compile then builds fast nodes and
 * compiled statements into a store the tree points into. Create or Destroy must come before
 * compiling again, and a failing phase records an error with its position and leaves an empty
 * tree.
 */
#include "script/Code_Main.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "script/Code_Chain.h"
#include "script/Code_Constant.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Fast.h"
#include "script/Code_Function.h"
#include "script/Code_Lexer.h"
#include "script/Code_Operator.h"

namespace {

// A token after name resolution: ind holds a function index or a variable name index, val the
// value of a constant token.
struct RToken2 {
  int32_t symbol = 0;
  int32_t ind = 0;
  RValue val;
  int32_t position = 0;
};

const char16_t* kTooDeep = u"Code is nested too deeply.";

// ---- phase 2: names ----

class CResolver {
 public:
  // Indices of the built-ins argument and argument0; either may be negative when not registered,
  // which Watch checks.
  explicit CResolver(CCode& code) : r_code(code) {
    r_argument = BuiltinVarFind(u"argument");
    r_argument0 = BuiltinVarFind(u"argument0");
  }

  bool Run(const std::vector<RToken1>& in, std::vector<RToken2>& out) {
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      const RToken1& t = in[i];
      RToken2& r = out[i];
      r.symbol = t.symbol;
      r.position = t.position;
      if (t.symbol == SYM_IDENT) {
        // An identifier directly followed by '(' is always a call; otherwise a known constant name
        // wins over a variable of the same name.
        if (i + 1 < in.size() && in[i + 1].symbol == SYM_LPAREN) {
          if (!FunctionFind(t.str, r.ind)) {
            ErrorRecord(&r_code, t.position, u"Unknown function or script: " + t.str);
            return false;
          }
          r.symbol = SYM_FUNC;
        } else if (IdentifierValue(t.str, r.val)) {
          r.symbol = SYM_CONST;
        } else {
          r.symbol = SYM_VAR;
          r.ind = VarNameIndex(t.str);
          Watch(r.ind);
        }
      } else if (t.symbol == SYM_NUMBER) {
        r.symbol = SYM_CONST;
        r.val = RValue(LexNumberValue(t.str));
      } else if (t.symbol == SYM_STRING) {
        r.symbol = SYM_CONST;
        r.val = RValue(t.str);
      }
    }
    return true;
  }

 private:
  void Watch(int32_t ind) {
    // The sixteen indices from argument0 on count as argument0 ... argument15: argument3 makes
    // i_Args at least 4. Plain argument marks the code as reading the argument array.
    if (r_argument0 >= 0 && ind >= r_argument0 && ind < r_argument0 + 16 && ind < VAR_USER_FIRST) {
      r_code.i_Args = std::max(r_code.i_Args, ind - r_argument0 + 1);
    } else if (ind == r_argument && ind >= 0) {
      r_code.i_ArgArray = true;
    }
  }

  CCode& r_code;
  int32_t r_argument, r_argument0;
};

// ---- phase 3: grammar ----

class CParser {
 public:
  CParser(CCode& code, std::vector<RToken2>& tokens) : p_code(code), p_t(tokens) {}

  // Code starting with '{' must be exactly one block up to the end, so text after its closing
  // brace is an error; any other code becomes an implicit block of statements.
  bool Program(RToken& root) {
    if (Sym() == SYM_END) {
      root.kind = NODE_EMPTY_PROGRAM;
      root.position = Pos();
      return true;
    }
    if (Sym() == SYM_BEGIN) {
      if (!Block(root)) return false;
      if (Sym() != SYM_END) return Fail(u"Program ends before end of the code.");
      return true;
    }
    root.kind = NODE_BLOCK;
    root.position = Pos();
    while (Sym() != SYM_END) {
      RToken s;
      if (!Statement(s)) return false;
      Add(root, std::move(s));
    }
    return DepthOk(root);
  }

  bool Expression(RToken& root) {
    // Empty expression text compiles to the constant 0.
    if (Sym() == SYM_END) {
      root.kind = NODE_CONST;
      root.position = Pos();
      root.value = RValue(0.0);
      return true;
    }
    return Expr(root);
  }

 private:
  int32_t Sym() const { return p_t[p_i].symbol; }
  int32_t Pos() const { return p_t[p_i].position; }
  // Never moves past the last token, the end token, so Sym and Pos stay valid however far a
  // failing parse reads.
  void Next() {
    if (p_i + 1 < p_t.size()) ++p_i;
  }
  bool Fail(const char16_t* message) {
    ErrorRecord(&p_code, Pos(), message);
    return false;
  }
  bool FailAt(int32_t position, const char16_t* message) {
    ErrorRecord(&p_code, position, message);
    return false;
  }
  static void Add(RToken& parent, RToken&& child) {
    // depth is the height of the subtree; DepthOk rejects any node taller than CODE_MAX_DEPTH.
    parent.depth = std::max(parent.depth, child.depth + 1);
    parent.items.push_back(std::move(child));
  }
  bool DepthOk(const RToken& node) { return node.depth <= CODE_MAX_DEPTH || Fail(kTooDeep); }
  void SkipSemicolons() {
    while (Sym() == SYM_SEMICOLON) Next();
  }

  // Guards the recursion of the parser itself.
  struct RNest {
    // Counts active recursive parser calls; the destructor undoes the count on every return,
    // failures included.
    explicit RNest(CParser& p) : n_p(p) { ++p.p_nest; }
    ~RNest() { --n_p.p_nest; }
    CParser& n_p;
  };
  // The depth bound alone is not enough where frames are large (sanitizer
  // builds, small thread stacks): the stack itself is checked too.
  bool NestOk() {
    return (p_nest <= CODE_MAX_DEPTH && ExecuteStackRoomLeft()) || Fail(kTooDeep);
  }

  bool Block(RToken& node) {
    // The block's position is that of the first token after '{'.
    Next();  // '{'
    node.kind = NODE_BLOCK;
    node.position = Pos();
    while (Sym() != SYM_END_BLOCK) {
      if (Sym() == SYM_END) return Fail(u"Symbol } expected.");
      RToken s;
      if (!Statement(s)) return false;
      Add(node, std::move(s));
    }
    Next();
    return DepthOk(node);
  }

  bool Statement(RToken& node) {
    RNest nest(*this);
    if (!NestOk()) return false;
    if (!StatementBody(node)) return false;
    // Any run of semicolons after a statement is consumed here, so statements need no separator
    // and extra ones do no harm.
    SkipSemicolons();
    return DepthOk(node);
  }

  bool StatementBody(RToken& node) {
    int32_t keywordpos = Pos();
    switch (Sym()) {
      case SYM_FUNC: return Call(node);
      case SYM_BEGIN: return Block(node);
      case SYM_IF: {
        Start(node, NODE_IF);
        RToken c, s;
        if (!Expr(c)) return false;
        Add(node, std::move(c));
        // then, like do below and the semicolon after a for condition, is optional.
        if (Sym() == SYM_THEN) Next();
        if (!Statement(s)) return false;
        Add(node, std::move(s));
        if (Sym() == SYM_ELSE) {
          Next();
          RToken e;
          if (!Statement(e)) return false;
          Add(node, std::move(e));
        }
        return true;
      }
      case SYM_WHILE:
      case SYM_WITH: {
        Start(node, Sym() == SYM_WHILE ? NODE_WHILE : NODE_WITH);
        RToken c, s;
        if (!Expr(c)) return false;
        Add(node, std::move(c));
        if (Sym() == SYM_DO) Next();
        if (!Statement(s)) return false;
        Add(node, std::move(s));
        return true;
      }
      case SYM_DO: {
        Start(node, NODE_DO);
        RToken s, c;
        if (!Statement(s)) return false;
        Add(node, std::move(s));
        if (Sym() != SYM_UNTIL) return Fail(u"Keyword until expected.");
        Next();
        if (!Expr(c)) return false;
        Add(node, std::move(c));
        return true;
      }
      case SYM_FOR: {
        Start(node, NODE_FOR);
        if (Sym() != SYM_LPAREN) return Fail(u"Symbol ( expected.");
        Next();
        RToken init, cond, step, body;
        // The initial and step parts are full statements and take their own trailing semicolons;
        // children are added as init, condition, step, body.
        if (!Statement(init)) return false;
        if (!Expr(cond)) return false;
        if (Sym() == SYM_SEMICOLON) Next();
        if (!Statement(step)) return false;
        if (Sym() != SYM_RPAREN) return Fail(u"Symbol ) expected.");
        Next();
        if (!Statement(body)) return false;
        Add(node, std::move(init));
        Add(node, std::move(cond));
        Add(node, std::move(step));
        Add(node, std::move(body));
        return true;
      }
      case SYM_REPEAT: {
        Start(node, NODE_REPEAT);
        RToken c, s;
        if (!Expr(c)) return false;
        Add(node, std::move(c));
        if (!Statement(s)) return false;
        Add(node, std::move(s));
        return true;
      }
      case SYM_EXIT:
      case SYM_BREAK:
      case SYM_CONTINUE:
        // exit, break and continue nodes have no children and take the keyword's position.
        node.kind = Sym();  // the node kinds share these codes
        node.position = keywordpos;
        Next();
        return true;
      case SYM_RETURN: {
        Start(node, NODE_RETURN);
        RToken e;
        if (!Expr(e)) return false;
        Add(node, std::move(e));
        return true;
      }
      case SYM_SWITCH: {
        Start(node, NODE_SWITCH);
        RToken v;
        if (!Expr(v)) return false;
        Add(node, std::move(v));
        if (Sym() != SYM_BEGIN) return Fail(u"Symbol { expected.");
        Next();
        // case and default labels are parsed as ordinary statements of the switch body, so a
        // label's statements follow it as siblings.
        while (Sym() != SYM_END_BLOCK) {
          if (Sym() == SYM_END) return Fail(u"Symbol } expected.");
          RToken s;
          if (!Statement(s)) return false;
          Add(node, std::move(s));
        }
        Next();
        return true;
      }
      case SYM_CASE: {
        Start(node, NODE_CASE);
        RToken v;
        if (!Expr(v)) return false;
        Add(node, std::move(v));
        if (Sym() != SYM_COLON) return Fail(u"Symbol : expected.");
        Next();
        return true;
      }
      case SYM_DEFAULT:
        Start(node, NODE_DEFAULT);
        if (Sym() != SYM_COLON) return Fail(u"Symbol : expected.");
        Next();
        return true;
      case SYM_VARDECL:
      case SYM_GLOBALVAR:
        Start(node, Sym() == SYM_VARDECL ? NODE_VARDECL : NODE_GLOBALVAR);
        // Names may be separated by commas or just by spacing; each becomes a childless constant
        // node carrying its variable index, and built-in names are refused.
        while (Sym() == SYM_VAR) {
          if (p_t[p_i].ind < VAR_USER_FIRST) return Fail(u"Cannot redeclare a builtin variable.");
          RToken name;
          name.kind = NODE_CONST;
          name.ind = p_t[p_i].ind;
          name.position = Pos();
          Add(node, std::move(name));
          Next();
          if (Sym() == SYM_COMMA) Next();
        }
        return true;
      case SYM_SEMICOLON:
        // The semicolon is left in place for Statement's SkipSemicolons to consume.
        node.kind = NODE_EMPTY;
        node.position = keywordpos;
        return true;
      case SYM_END:
        return Fail(u"Unexpected end of code reached.");
      default:
        return Assignment(node);
    }
  }

  // A statement node positioned at the token after its keyword.
  void Start(RToken& node, int32_t kind) {
    Next();
    node.kind = kind;
    node.position = Pos();
  }

  bool Assignment(RToken& node) {
    node.kind = NODE_ASSIGN;
    node.position = Pos();
    RToken target;
    int32_t targetpos = Pos();
    if (!Postfix(target)) return false;
    // Only a variable, possibly with an object prefix or indices, may be assigned to; anything
    // else is refused at its own position.
    if (target.kind != NODE_VAR) return FailAt(targetpos, u"Variable name expected.");
    int32_t op = Sym();
    // Accepted codes run from OP_ASSIGN to OP_DIV_ASSIGN and from OP_OR_ASSIGN to OP_XOR_ASSIGN;
    // the operator is kept in the node's ind.
    if (!(op >= OP_ASSIGN && op <= OP_DIV_ASSIGN) && !(op >= OP_OR_ASSIGN && op <= OP_XOR_ASSIGN))
      return Fail(u"Assignment operator expected.");
    Next();
    node.ind = op;
    RToken value;
    if (!Expr(value)) return false;
    Add(node, std::move(target));
    Add(node, std::move(value));
    return true;
  }

  // ---- expressions ----

  static int Level(int32_t sym) {
    // Binding levels run from 1, loosest, to 6, tightest; 0 ends an operand run. OP_ASSIGN sits at
    // level 2, so a single '=' inside an expression compares.
    switch (sym) {
      case OP_AND: case OP_OR: case OP_XOR: return 1;
      case OP_LT: case OP_LE: case OP_EQ: case OP_ASSIGN: case OP_NE: case OP_GE: case OP_GT: return 2;
      case OP_BITOR: case OP_BITAND: case OP_BITXOR: return 3;
      case OP_SHL: case OP_SHR: return 4;
      case OP_PLUS: case OP_MINUS: return 5;
      case OP_MUL: case OP_DIV: case OP_INTDIV: case OP_MOD: return 6;
      default: return 0;
    }
  }

  bool Expr(RToken& node) {
    RNest nest(*this);
    if (!NestOk()) return false;
    return Binary(node, 1);
  }

  bool Binary(RToken& node, int level) {
    // Levels above 6 reach unary operators, so a*b+c parses as (a*b)+c.
    if (level > 6) return Unary(node);
    if (!Binary(node, level + 1)) return false;
    if (Level(Sym()) != level) return true;
    // The run of operators of this level, left to right.
    std::vector<RToken> steps;
    while (Level(Sym()) == level) {
      RToken step;
      step.kind = NODE_CHAIN_STEP;
      step.ind = Sym();
      step.position = Pos();
      Next();
      RToken right;
      if (!Binary(right, level + 1)) return false;
      Add(step, std::move(right));
      steps.push_back(std::move(step));
    }
    // A run of at least CODE_CHAIN_MIN operators of one level becomes one flat chain node holding
    // the first operand and one step per operator, instead of a tall left-leaning tree.
    if (static_cast<int32_t>(steps.size()) >= CODE_CHAIN_MIN) {
      RToken chain;
      chain.kind = NODE_CHAIN;
      chain.position = node.position;
      Add(chain, std::move(node));
      for (RToken& step : steps) Add(chain, std::move(step));
      node = std::move(chain);
      return DepthOk(node);
    }
    // Left-associative binary nodes: (a + b) + c.
    for (RToken& step : steps) {
      // With fewer steps, a-b-c becomes BINARY(-, BINARY(-, a, b), c), each node positioned at the
      // leftmost operand.
      RToken bin;
      bin.kind = NODE_BINARY;
      bin.ind = step.ind;
      bin.position = node.position;
      Add(bin, std::move(node));
      Add(bin, std::move(step.items[0]));
      node = std::move(bin);
      if (!DepthOk(node)) return false;
    }
    return true;
  }

  bool Unary(RToken& node) {
    int32_t s = Sym();
    // Unary operators apply right to left by recursion: --x is minus of minus of x.
    if (s == OP_NOT || s == OP_MINUS || s == OP_PLUS || s == OP_BITNOT) {
      RNest nest(*this);
      if (!NestOk()) return false;
      node.kind = NODE_UNARY;
      node.ind = s;
      node.position = Pos();
      Next();
      RToken operand;
      if (!Unary(operand)) return false;
      Add(node, std::move(operand));
      return DepthOk(node);
    }
    return Postfix(node);
  }

  bool Postfix(RToken& node) {
    if (!Primary(node)) return false;
    // Each ".name" wraps everything read so far as the object child of a new variable node, so
    // a.b.c reads c of (b of a).
    while (Sym() == SYM_DOT) {
      Next();
      if (Sym() != SYM_VAR) return Fail(u"Variable name expected.");
      RToken var;
      if (!Variable(var, &node)) return false;
      node = std::move(var);
      if (!DepthOk(node)) return false;
    }
    return true;
  }

  bool Primary(RToken& node) {
    switch (Sym()) {
      case SYM_CONST:
        node.kind = NODE_CONST;
        node.value = p_t[p_i].val;
        node.position = Pos();
        Next();
        return true;
      case SYM_VAR:
        return Variable(node, nullptr);
      case SYM_FUNC:
        return Call(node);
      case SYM_LPAREN: {
        Next();
        if (!Expr(node)) return false;
        if (Sym() != SYM_RPAREN) return Fail(u"Symbol ) expected.");
        Next();
        return true;
      }
      default:
        return Fail(u"Unexpected symbol in expression.");
    }
  }

  bool Variable(RToken& node, RToken* object) {
    node.kind = NODE_VAR;
    node.ind = p_t[p_i].ind;
    node.position = Pos();
    RToken obj;
    if (object) {
      obj = std::move(*object);
    } else {
      // Without a prefix the object is the constant OBJ_NONE, which post-processing may turn into
      // OBJ_LOCAL.
      obj.kind = NODE_CONST;
      obj.value = RValue(double(OBJ_NONE));
      obj.position = node.position;
    }
    Add(node, std::move(obj));
    Next();
    if (Sym() != SYM_LBRACKET) return true;
    Next();
    int count = 0;
    // Empty brackets are allowed and give a variable with no index children.
    if (Sym() == SYM_RBRACKET) {
      Next();
      return true;
    }
    for (;;) {
      RToken index;
      if (!Expr(index)) return false;
      ++count;
      // Indices past the second are still parsed, so the error is reported after the closing
      // bracket.
      if (count <= 2) Add(node, std::move(index));
      if (Sym() == SYM_COMMA) {
        Next();
        continue;
      }
      if (Sym() == SYM_RBRACKET) break;
      if (Sym() == SYM_END) return Fail(u"Symbol ] expected.");
      return Fail(u"Symbol , or ] expected.");
    }
    Next();
    if (count > 2) return Fail(u"Only 1- and 2-dimensional arrays are supported.");
    return true;
  }

  bool Call(RToken& node) {
    node.kind = NODE_CALL;
    node.ind = p_t[p_i].ind;
    node.position = Pos();
    Next();  // name
    Next();  // '('
    int count = 0;
    if (Sym() != SYM_RPAREN) {
      for (;;) {
        RToken arg;
        if (!Expr(arg)) return false;
        ++count;
        // Arguments past 16 are parsed but not kept; the count check below reports them.
        if (count <= 16) Add(node, std::move(arg));
        if (Sym() == SYM_COMMA) {
          Next();
          continue;
        }
        if (Sym() == SYM_RPAREN) break;
        if (Sym() == SYM_END) return Fail(u"Symbol ) expected.");
        return Fail(u"Symbol , or ) expected.");
      }
    }
    // A negative declared count accepts any number up to 16; the error is reported at the closing
    // parenthesis.
    int32_t declared = FunctionArgCount(node.ind);
    if (count > 16 || (declared >= 0 && declared != count))
      return Fail(u"Wrong number of arguments to function or script.");
    Next();
    return true;
  }

  CCode& p_code;
  std::vector<RToken2>& p_t;
  size_t p_i = 0;
  int p_nest = 0;
};

// ---- phase 4: locals, simple variables, folding ----

class CPostProcess {
 public:
  explicit CPostProcess(CCode& code) : q_code(code) {}

  bool Walk(RToken& node) {
    // Children are processed first, so a parent sees already folded constants: in -(2*3) the
    // product folds to 6, then the negation to -6.
    for (RToken& child : node.items)
      if (!Walk(child)) return false;
    if (!Transform(node)) return false;
    node.pure = Pure(node);
    return true;
  }

 private:
  static bool PureOperator(int32_t op) {
    switch (op) {
      case OP_PLUS: case OP_MINUS: case OP_MUL: case OP_DIV: case OP_INTDIV: case OP_MOD:
      case OP_LT: case OP_LE: case OP_EQ: case OP_ASSIGN: case OP_NE: case OP_GE: case OP_GT:
      case OP_AND: case OP_OR: case OP_XOR: case OP_BITOR: case OP_BITAND: case OP_BITXOR:
      case OP_SHL: case OP_SHR:
        return true;
      default:
        return false;
    }
  }

  static int32_t ArgumentSlot(int32_t ind) {
    // Looked up on the first call and kept for the rest of the process.
    static const int32_t first = BuiltinVarFind(u"argument0");
    return first >= 0 && ind >= first && ind < first + 16 ? ind - first : -1;
  }

  static bool PureObject(int32_t obj, int32_t ind, int32_t slot) {
    // A local counts only once it has a slot; through no object or self, only user variables, from
    // VAR_USER_FIRST on, qualify.
    if (obj == OBJ_LOCAL) return slot >= 0;
    return (obj == OBJ_NONE || obj == OBJ_SELF) && ind >= VAR_USER_FIRST;
  }

  static bool Pure(const RToken& n) {
    switch (n.kind) {
      // A string constant is not pure, since fast nodes work on reals only.
      case NODE_CONST: return n.value.IsReal();
      case NODE_SIMPLEVAR:
        // argument0 ... argument15 are game-wide, the same through self, other or no object.
        // Other built-ins of self are tried by their handler, which refuses the
        // ones whose reading does more than give a value.
        return PureObject(n.ind2, n.ind, n.slot) ||
               (ArgumentSlot(n.ind) >= 0 && (n.ind2 == OBJ_NONE || n.ind2 == OBJ_SELF || n.ind2 == OBJ_OTHER)) ||
               (n.ind >= 0 && n.ind <= VAR_BUILTIN_LAST && (n.ind2 == OBJ_NONE || n.ind2 == OBJ_SELF));
      case NODE_VAR: {
        const RToken& obj = n.items[0];
        // An array element is pure only with a constant real object that passes PureObject and
        // with pure indices.
        if (obj.kind != NODE_CONST || obj.value.IsString()) return false;
        if (!PureObject(RoundInt32(obj.value.val), n.ind, n.slot)) return false;
        for (size_t i = 1; i < n.items.size(); ++i)
          if (!n.items[i].pure) return false;
        return true;
      }
      case NODE_UNARY:
        return (n.ind == OP_MINUS || n.ind == OP_PLUS || n.ind == OP_NOT || n.ind == OP_BITNOT) && n.items[0].pure;
      case NODE_BINARY: return PureOperator(n.ind) && n.items[0].pure && n.items[1].pure;
      default: return false;
    }
  }

  bool Transform(RToken& node) {
    switch (node.kind) {
      case NODE_VARDECL:
        // The walk reaches a declaration after everything before it in the source, so only uses
        // that come later are made local.
        for (const RToken& name : node.items) q_locals.insert(name.ind);
        return true;
      case NODE_VAR:
        return Variable(node);
      case NODE_UNARY:
        // Folding needs every operand constant; a single non-constant operand leaves the node for
        // run time.
        if (node.items[0].kind != NODE_CONST) return true;
        return Fold(node, node.items[0].position);
      case NODE_BINARY:
        if (node.items[0].kind != NODE_CONST || node.items[1].kind != NODE_CONST) return true;
        return Fold(node, node.items[1].position);
      default:
        return true;
    }
  }

  bool Variable(RToken& node) {
    RToken& obj = node.items[0];
    // A name declared with var and used without a prefix is redirected to the local object.
    if (obj.kind == NODE_CONST && obj.value.IsReal() && obj.value.val == double(OBJ_NONE) &&
        q_locals.count(node.ind))
      obj.value.val = double(OBJ_LOCAL);
    // A variable with a constant object and no indices becomes a simple variable: the object
    // number moves into ind2 and the children are dropped.
    if (node.items.size() == 1 && obj.kind == NODE_CONST) {
      if (obj.value.IsString()) {
        // A string object, as in "abc".x, is a compile error at the string.
        ErrorRecord(&q_code, obj.position, u"Left hand side must be a real value.");
        return false;
      }
      node.kind = NODE_SIMPLEVAR;
      node.ind2 = RoundInt32(obj.value.val);
      node.items.clear();
      if (node.ind2 == OBJ_LOCAL) node.slot = SlotOf(node.ind);
    } else if (obj.kind == NODE_CONST && obj.value.IsReal() && RoundInt32(obj.value.val) == OBJ_LOCAL) {
      node.slot = SlotOf(node.ind);
    }
    return true;
  }

  int32_t SlotOf(int32_t ind) {
    // Slots are positions in i_localinds in order of first use: the first local met gets 0, the
    // next new one 1, and a repeated name reuses its slot.
    int32_t slot = q_code.LocalSlot(ind);
    if (slot >= 0) return slot;
    q_code.i_localinds.push_back(ind);
    return static_cast<int32_t>(q_code.i_localinds.size()) - 1;
  }

  bool Fold(RToken& node, int32_t errorpos) {
    // The operation works on a copy of the left value; if it reports failure, compiling fails at
    // the position passed in, the right operand for a binary node and the operand for a unary one.
    RValue v = node.items[0].value;
    bool ok = node.kind == NODE_UNARY ? UnaryOperation(&q_code, errorpos, node.ind, v)
                                      : BinaryOperation(&q_code, errorpos, node.ind, v, node.items[1].value);
    if (!ok) return false;
    node.kind = NODE_CONST;
    node.value = std::move(v);
    node.items.clear();
    return true;
  }

  CCode& q_code;
  std::unordered_set<int32_t> q_locals;
};

}  // namespace

bool& CodeTreeOracle() {
  // Read once from the environment: QUILLON_CODE_ENGINE=tree makes compiled code keep the tree
  // alone, without fast nodes. The reference lets callers change the choice, which affects only
  // code compiled afterwards.
  static bool tree = [] {
    const char* engine = std::getenv("QUILLON_CODE_ENGINE");
    return engine && std::strcmp(engine, "tree") == 0;
  }();
  return tree;
}

void CCode::Create(std::u16string text, bool expression) {
  i_str = std::move(text);
  i_kind = expression ? CODE_EXPRESSION : CODE_PROGRAM;
  i_compiled = false;
}

bool CCode::Compile() {
  // Cleared first, so any error flag set below belongs to this compile.
  ErrorClearFlag();
  if (i_compiled) {
    ErrorRecord(this, 1, u"Internal Error: Recompiling compiled code.");
    return false;
  }
  // Every derived field is reset, because the resolver and post-processing only raise or append to
  // them.
  i_Args = 0;
  i_ArgArray = false;
  i_localinds.clear();
  i_token = RToken();
  i_fastnodes.reset();
  std::vector<RToken1> tokens1;
  int32_t errorpos = 0;
  if (!LexCode(i_str, tokens1, errorpos)) {
    ErrorRecord(this, errorpos, u"Unexpected symbol.");
    return false;
  }
  std::vector<RToken2> tokens2;
  if (!CResolver(*this).Run(tokens1, tokens2)) return false;
  tokens1.clear();
  CParser parser(*this, tokens2);
  if (!(i_kind == CODE_PROGRAM ? parser.Program(i_token) : parser.Expression(i_token))) {
    // A failed parse drops the partial tree, so the code holds no half-built tree.
    i_token = RToken();
    return false;
  }
  if (!CPostProcess(*this).Walk(i_token)) {
    i_token = RToken();
    // Slots assigned before the failure go with the tree.
    i_localinds.clear();
    return false;
  }
  if (!CodeTreeOracle()) {
    // Built after post-processing, which sets the pure flags that fast compiling selects on; the
    // store is kept in i_fastnodes because the tree points into it.
    auto store = std::make_shared<RFastStore>();
    FastCompile(*this, *store);
    ExecuteCompile(*this, *store);
    i_fastnodes = std::move(store);
  }
  // An expression that folded to one constant is marked CODE_CONSTANT with its value in i_value,
  // so "2+3" becomes the constant 5.
  if (i_kind == CODE_EXPRESSION && i_token.kind == NODE_CONST) {
    i_kind = CODE_CONSTANT;
    i_value = i_token.value;
  }
  i_compiled = true;
  return true;
}

void CCode::Destroy() {
  // Frames are dropped too, since their size follows the i_localinds of this compile.
  i_token = RToken();
  i_fastnodes.reset();
  i_compiled = false;
  i_frames.clear();
  i_frames_free = 0;
}

int32_t CCode::LocalSlot(int32_t ind) const {
  // Linear search; a slot number is the position of its name in i_localinds.
  for (size_t i = 0; i < i_localinds.size(); ++i)
    if (i_localinds[i] == ind) return static_cast<int32_t>(i);
  return -1;
}

RVariable* CCode::FrameGrow() {
  // A frame holds one variable per local slot, each starting with ind -1.
  auto frame = std::make_unique<RVariable[]>(i_localinds.size());
  for (size_t i = 0; i < i_localinds.size(); ++i) frame[i].ind = -1;
  i_frames.push_back(std::move(frame));
  // Returns the frame at i_frames_free and advances it; this is the frame just made when
  // i_frames_free equals the number of frames held before the call.
  return i_frames[i_frames_free++].get();
}
