#pragma once
// One compiled piece of script code and the tree the interpreter walks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/Code_Value.h"
#include "script/Code_Variable.h"

// Token symbols and operator codes, shared by the lexer, parser and interpreter.
enum : int32_t {
  SYM_END = -2, SYM_BAD = -1, SYM_IDENT = 0, SYM_NUMBER = 1, SYM_STRING = 2,
  SYM_CONST = 5, SYM_FUNC = 6, SYM_VAR = 7,
  SYM_BEGIN = 11, SYM_END_BLOCK = 12, SYM_IF = 13, SYM_THEN = 14, SYM_ELSE = 15, SYM_WHILE = 16,
  SYM_DO = 17, SYM_FOR = 18, SYM_UNTIL = 19, SYM_REPEAT = 20, SYM_EXIT = 21, SYM_BREAK = 22,
  SYM_CONTINUE = 23, SYM_WITH = 24, SYM_RETURN = 25, SYM_SWITCH = 26, SYM_CASE = 27,
  SYM_DEFAULT = 28, SYM_VARDECL = 29, SYM_GLOBALVAR = 30,
  OP_ASSIGN = 101, OP_ADD_ASSIGN = 102, OP_SUB_ASSIGN = 103, OP_MUL_ASSIGN = 104, OP_DIV_ASSIGN = 105,
  SYM_LPAREN = 106, SYM_RPAREN = 107, SYM_SEMICOLON = 108, SYM_COMMA = 109, SYM_LBRACKET = 110,
  SYM_RBRACKET = 111, SYM_DOT = 112, SYM_COLON = 113,
  OP_OR_ASSIGN = 114, OP_AND_ASSIGN = 115, OP_XOR_ASSIGN = 116,
  OP_AND = 201, OP_OR = 202, OP_NOT = 203, OP_LT = 204, OP_LE = 205, OP_EQ = 206, OP_NE = 207,
  OP_GE = 208, OP_GT = 209, OP_PLUS = 210, OP_MINUS = 211, OP_MUL = 212, OP_DIV = 213,
  OP_INTDIV = 214, OP_MOD = 215, OP_XOR = 216, OP_BITOR = 217, OP_BITAND = 218, OP_BITXOR = 219,
  OP_BITNOT = 220, OP_SHL = 221, OP_SHR = 222,
};

// Node kinds of the compiled tree.
enum : int32_t {
  NODE_EMPTY_PROGRAM = -2, NODE_EMPTY = -1, NODE_CONST = 5, NODE_CALL = 6, NODE_VAR = 7,
  NODE_SIMPLEVAR = 8, NODE_IF = 13, NODE_WHILE = 16, NODE_DO = 17, NODE_FOR = 18, NODE_REPEAT = 20,
  NODE_EXIT = 21, NODE_BREAK = 22, NODE_CONTINUE = 23, NODE_WITH = 24, NODE_RETURN = 25,
  NODE_SWITCH = 26, NODE_CASE = 27, NODE_DEFAULT = 28, NODE_VARDECL = 29, NODE_GLOBALVAR = 30,
  NODE_ASSIGN = 101, NODE_BLOCK = 1000, NODE_UNARY = 1010, NODE_BINARY = 1011,
};

// Object numbers of variable access.
enum : int32_t {
  OBJ_SELF = -1, OBJ_OTHER = -2, OBJ_ALL = -3, OBJ_NOONE = -4, OBJ_GLOBAL = -5, OBJ_NONE = -6,
  OBJ_LOCAL = -7,
};

constexpr int32_t CODE_PROGRAM = 1, CODE_EXPRESSION = 2, CODE_CONSTANT = 3;

struct RFastNode;
struct RFastStmt;

struct RToken {
  int32_t kind = 0;
  int32_t ind = 0;
  int32_t ind2 = 0;
  int32_t position = 0;
  int32_t slot = -1;   // local variable slot of variable nodes that name a local
  int32_t depth = 1;   // height of the subtree, bounded while parsing
  // Real arithmetic on constants and plain variables only: no calls, no built-in
  // variables, no side effects, so the interpreter may try it on doubles first.
  bool pure = false;
  // The node compiled for real arithmetic (see Code_Fast.h), or null.
  const RFastNode* fast = nullptr;
  // The statement compiled for its kind (see Code_Fast.h), on statement nodes.
  const RFastStmt* stmt = nullptr;
  RValue value;
  std::vector<RToken> items;

  int32_t itemnumb() const { return static_cast<int32_t>(items.size()); }
};

class CCode {
 public:
  int32_t i_kind = CODE_PROGRAM;
  bool i_compiled = false;
  std::u16string i_str;
  RToken i_token;
  RValue i_value;
  int32_t i_Args = 0;
  bool i_ArgArray = false;
  // Local variables by slot: the variable index of each slot.
  std::vector<int32_t> i_localinds;
  // Storage of the compiled fast nodes that the tree points at.
  std::shared_ptr<void> i_fastnodes;

  void Create(std::u16string text, bool expression);
  bool Compile();
  const std::u16string& GetText() const { return i_str; }
  void Destroy();

  // Slot of a local variable index, or -1.
  int32_t LocalSlot(int32_t ind) const;
  // Frames of local variables, reused between executions so calls do not allocate.
  RVariable* FrameAcquire() {
    if (i_frames_free < i_frames.size()) [[likely]] return i_frames[i_frames_free++].get();
    return FrameGrow();
  }
  // Empties the slots that were used; a slot that held a plain real needs no release.
  void FrameRelease(RVariable* frame) {
    for (size_t i = 0, n = i_localinds.size(); i < n; ++i) {
      RVariable& v = frame[i];
      if (v.ind < 0) continue;
      v.ind = -1;
      if (v.simplevalue.HasText()) [[unlikely]] v.simplevalue = RValue();
      else v.simplevalue.SetReal(0);
      if (!v.value.empty()) [[unlikely]] v.value.clear();
    }
    --i_frames_free;
  }
  // Frames acquired and not yet released: the calls of this code in progress.
  size_t FramesInUse() const { return i_frames_free; }

 private:
  RVariable* FrameGrow();
  std::vector<std::unique_ptr<RVariable[]>> i_frames;
  size_t i_frames_free = 0;
};

// The tree walker alone, without the compiled forms: the reference that the
// compiled forms are tested against. Read from QUILLON_CODE_ENGINE=tree at
// start-up; applies to code compiled after it changes.
bool& CodeTreeOracle();

// Nesting of the tree and of the parser is bounded, so no input can exhaust the stack.
constexpr int32_t CODE_MAX_DEPTH = 1000;
