#pragma once
// Runs game code with the whole function table and collects the messages it
// reports; the native test library's path and folder for the code to name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/Data_Text.h"
#include "datafiles/File_Secure.h"
#include "extensions/Extension_Main.h"
#include "extensions/Support_DLL.h"
#include "runner/Run_Libraries.h"
#include "script/Code_Constant.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Code_Settings.h"
#include "world/Instance_Class.h"

inline const std::string kNativeLibrary = QUILLON_TEST_NATIVE;
inline const std::string kNativeFolder = std::filesystem::path(QUILLON_TEST_NATIVE).parent_path().string();

inline std::vector<std::string>& SeenMessages() {
  static std::vector<std::string> seen;
  return seen;
}

class ExtensionTest : public testing::Test {
 protected:
  void SetUp() override {
    CodeInitialize();
    ExtensionsInstallHooks();
    ExtensionsClear();
    SecureModeSet(false);
    CodeSettings() = RCodeSettings();
    ErrorChannelReset();
    ErrorHooks() = RErrorHooks();
    ErrorHooks().h_dialog = [](const std::u16string& m, bool) {
      SeenMessages().push_back(Utf16ToUtf8(m));
      return false;
    };
    SeenMessages().clear();
    ExternalSetSearchFolders({kNativeFolder});
  }
  void TearDown() override {
    ConstantsReset();
    SecureModeSet(false);
    ExtensionsClear();
    ErrorHooks() = RErrorHooks();
    ErrorChannelReset();
  }

  // Compiles and runs `text` ("LIB" stands for the test library's path);
  // a failure of the code itself fails the test unless `may_fail`.
  static RValue Run(std::string text, bool may_fail = false) {
    for (size_t at; (at = text.find("LIB")) != std::string::npos;) text.replace(at, 3, kNativeLibrary);
    CCode code;
    code.Create(Utf8ToUtf16(text), false);
    EXPECT_TRUE(code.Compile()) << text << "\n" << Utf16ToUtf8(ErrorMessage());
    CInstance self;
    self.Create(0, 0, 0, 0);
    RValue value;
    bool ok = ExecuteCode(&self, &self, &code, value);
    if (!may_fail) {
      EXPECT_TRUE(ok) << text << "\n" << Utf16ToUtf8(ErrorMessage());
    }
    return value;
  }
  static std::vector<std::string> TakeMessages() {
    std::vector<std::string> m;
    m.swap(SeenMessages());
    return m;
  }
};
