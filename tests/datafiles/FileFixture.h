/*
 * Test fixture for the file tests. Each test gets a new temporary folder as its working directory,
 * a registry store file inside it, secure mode off and a reset file library. TearDown resets the
 * library and secure mode, goes back to the old directory and deletes the folder. Read and Write
 * access files byte for byte, outside the library under test.
 */
#pragma once
// Runs each file test in a fresh temporary folder with its own registry store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runner/Run_Libraries.h"
#include "datafiles/File_Secure.h"
#include "datafiles/Function_File.h"
#include "datafiles/Registry_Store.h"
#include "tests/script_functions/Call.h"

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FunctionsRegisterAll();
    char pattern[] = "/tmp/quillon_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // Records the old working directory before chdir, so TearDown can return there before removing
    // the folder.
    ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    RegistryStoreSetPath(folder_ + "/config/quillon/registry.json");
    SecureModeSet(false);
    FileLibraryReset();
  }
  void TearDown() override {
    FileLibraryReset();
    SecureModeSet(false);
    ASSERT_EQ(chdir(previous_), 0);
    std::filesystem::remove_all(folder_);
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The one message the last call reported, or "" when it reported none.
  static std::string Message() {
    auto m = TakeMessages();
    return m.empty() ? "" : m[0] + (m.size() > 1 ? " (and more)" : "");
  }

  std::string folder_;
  char previous_[4096];
};
