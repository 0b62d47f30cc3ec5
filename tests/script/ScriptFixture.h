#pragma once
// Runs script code in-process with every shown error collected instead of displayed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Data_Text.h"
#include "script/Code_Constant.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Main.h"
#include "script/Code_Script.h"
#include "script/Code_Settings.h"
#include "script/Code_Variable.h"
#include "world/Instance_Class.h"

class ScriptTest : public ::testing::Test {
 protected:
  static std::vector<std::u16string>& Shown() {
    static std::vector<std::u16string> shown;
    return shown;
  }
  static bool Collect(const std::u16string& message, bool) {
    Shown().push_back(message);
    return false;
  }

  void SetUp() override {
    CodeInitialize();
    InterpreterReset();
    ErrorHooks() = RErrorHooks();
    ErrorHooks().h_dialog = Collect;
    CodeSettings() = RCodeSettings();
    GlobalVarsReset();
    ScriptsClear();
    ConstantsReset();
    Shown().clear();
  }
  void TearDown() override { InterpreterReset(); }

  // Compiles a program; on failure returns false with the recorded message.
  bool Compile(CCode& code, const std::u16string& text, bool expression = false) {
    code.Create(text, expression);
    return code.Compile();
  }

  // Runs a program for `self`; returns the first shown message, or "" when none.
  std::u16string Run(const std::u16string& text, CInstance* self = nullptr) {
    CCode code;
    if (!Compile(code, text)) return u"COMPILE: " + ErrorMessage();
    CInstance* inst = self ? self : &s_self;
    RValue value;
    ExecuteCodeReport(inst, inst, &code, value);
    return Shown().empty() ? u"" : Shown().front();
  }

  // The value of an expression evaluated for `s_self`.
  RValue Eval(const std::u16string& text) {
    CCode code;
    RValue value;
    if (!Compile(code, text, true)) return RValue(u"COMPILE: " + ErrorMessage());
    ExecuteCodeValue(&s_self, &s_self, &code, value);
    return value;
  }

  void AddScript(const std::u16string& name, const std::u16string& text) {
    auto s = std::make_unique<CScript>();
    s->s_text = text;
    ScriptAdd(name, std::move(s));
  }

  double Var(const std::u16string& name) {
    RValue v;
    s_self.i_vars.GetVar(VarNameIndex(name), 0, v);
    return v.val;
  }

  CInstance s_self;
};

inline std::string Narrow(const std::u16string& s) { return Utf16ToUtf8(s); }
