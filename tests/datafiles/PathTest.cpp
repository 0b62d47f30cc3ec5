/*
 * Checks PathFromGame, which turns a game path with backslashes into a native path and takes the
 * case of each part from an existing file or folder. Matching stops at the first part that does
 * not exist, and a drive letter becomes the root. PathHasFolder accepts either kind of slash, but
 * "C:b" does not count as a folder.
 */
#include "platform/Platform_Path.h"
#include "tests/datafiles/FileFixture.h"

using GamePaths = FileTest;

TEST_F(GamePaths, WindowsNamesMapToExistingFiles) {
  std::filesystem::create_directories("Dir/Sub");
  Write("Dir/Sub/File.Txt", "");
  Write("caf\xC3\x89.txt", "");  // an accented capital
  struct { const char* game; const char* native; } cases[] = {
      {"dir\\sub\\file.txt", "Dir/Sub/File.Txt"},
      {"DIR\\SUB\\new.txt", "Dir/Sub/new.txt"},    // a new file in existing folders
      {"dir\\missing\\x.txt", "Dir/missing/x.txt"},  // parts after a missing one stay as written
      {".\\DIR\\\\sub\\", "./Dir/Sub/"},
      {"dir/sub/FILE.TXT", "Dir/Sub/File.Txt"},
      {"CAF\xC3\xA9.TXT", "caf\xC3\x89.txt"},
      {"C:\\quillon-no-such-folder\\a", "/quillon-no-such-folder/a"},
      {"", ""},
  };
  // The "CAF" case shows that case folding also covers an accented capital in UTF-8.
  for (auto& c : cases) EXPECT_EQ(PathFromGame(std::string(c.game)), c.native) << c.game;
  EXPECT_TRUE(PathHasFolder(u"a\\b"));
  EXPECT_TRUE(PathHasFolder(u"a/b"));
  EXPECT_FALSE(PathHasFolder(u"C:b"));
}
