/*
 * Tests the numbered-file script functions: 32 binary slots, a separate numbering for text files,
 * the single-file functions, the line and number rules for reading text, Windows paths of any
 * case, and the cap on an endless line. Runs in FileTest's folder. A file's position carries over
 * from one call to the next, so the checks within a test must run in their written order.
 */
#include "datafiles/File_Tables.h"
#include "tests/datafiles/FileFixture.h"

using FilesByNumber = FileTest;

TEST_F(FilesByNumber, BinarySlotsAreReusedLowestFirst) {
  // Thirty-two opens fill slots 1 to 32, and the 33rd open fails with -1 and a message.
  for (int i = 1; i <= 32; ++i) {
    std::string name = std::to_string(i);
    name += ".bin";
    ASSERT_EQ(Call("file_bin_open", {S(name.c_str()), 2}).val, i);
  }
  EXPECT_EQ(Call("file_bin_open", {S("extra"), 2}).val, -1);
  EXPECT_EQ(Message(), "Cannot open another file (maximum exceeded).");
  Call("file_bin_close", {5});
  // Slot 5 is now the lowest free slot, so it is handed out again.
  EXPECT_EQ(Call("file_bin_open", {S("again"), 0}).val, 5);
  // Text files are numbered separately.
  EXPECT_EQ(Call("file_text_open_write", {S("t.txt")}).val, 1);
  // Slot 40 was never opened, so closing it reports a message.
  Call("file_bin_close", {40});
  EXPECT_EQ(Message(), "Trying to close unopened file.");
}

TEST_F(FilesByNumber, BinaryBytes) {
  // Opening a missing file for reading creates it empty. The first byte read then gives 0 and
  // reports an error.
  double f = Call("file_bin_open", {S("missing.bin"), 0}).val;
  ASSERT_GT(f, 0);
  EXPECT_TRUE(std::filesystem::exists("missing.bin"));
  EXPECT_EQ(Call("file_bin_read_byte", {f}).val, 0);
  EXPECT_EQ(Message(), "Error reading byte.");
  Call("file_bin_close", {f});

  Write("data.bin", "abc");
  f = Call("file_bin_open", {S("data.bin"), 2}).val;
  EXPECT_EQ(Call("file_bin_size", {f}).val, 3);
  Call("file_bin_seek", {f, 0});
  Call("file_bin_write_byte", {f, 300});
  // Writing one byte at position 0 moves the position to 1, so the next read gives 'b'.
  EXPECT_EQ(Call("file_bin_position", {f}).val, 1);
  EXPECT_EQ(Call("file_bin_read_byte", {f}).val, 'b');
  Call("file_bin_close", {f});
  EXPECT_EQ(Read("data.bin"), ",bc");  // 300 keeps its low byte, 44

  f = Call("file_bin_open", {S("data.bin"), 1}).val;  // write only: not emptied
  // The rewrite empties the file.
  Call("file_bin_rewrite", {f});
  EXPECT_EQ(Call("file_bin_size", {f}).val, 0);
  Call("file_bin_seek", {f, -1});
  EXPECT_EQ(Message(), "Error seeking.");
  Call("file_bin_read_byte", {9});
  EXPECT_EQ(Message(), "File is not opened.");
}

TEST_F(FilesByNumber, TextReadingFollowsLineRules) {
  // The input mixes a CRLF line end, a lone CR, LF-only lines, a comma decimal and a Ctrl-Z.
  Write("in.txt", "  -12.50xyz\r\n12 34\r\nlone\rcr\n\nlf only\n3,25\x1A" "after");
  double f = Call("file_text_open_read", {S("in.txt")}).val;
  ASSERT_EQ(f, 1);
  // Leading blanks are skipped. Reading the number "-12.50" also consumes the one character after
  // it, the "x", so the string read next is "yz".
  EXPECT_EQ(Call("file_text_read_real", {f}).val, -12.5);
  EXPECT_EQ(Text(Call("file_text_read_string", {f})), "yz");
  EXPECT_EQ(Call("file_text_eoln", {f}).val, 1);
  Call("file_text_readln", {f});
  EXPECT_EQ(Call("file_text_read_real", {f}).val, 12);
  EXPECT_EQ(Text(Call("file_text_read_string", {f})), "34");  // the blank was consumed
  Call("file_text_readln", {f});
  // A lone CR does not end the line and is dropped, so "lone" and "cr" join into "lonecr".
  EXPECT_EQ(Text(Call("file_text_read_string", {f})), "lonecr");
  Call("file_text_readln", {f});
  // An empty line reads as "".
  EXPECT_EQ(Text(Call("file_text_read_string", {f})), "");
  Call("file_text_readln", {f});
  EXPECT_EQ(Text(Call("file_text_read_string", {f})), "lf only");
  Call("file_text_readln", {f});
  EXPECT_EQ(Call("file_text_eof", {f}).val, 0);
  // A comma is accepted as the decimal point, so "3,25" reads as 3.25.
  EXPECT_EQ(Call("file_text_read_real", {f}).val, 3.25);
  EXPECT_EQ(Call("file_text_eof", {f}).val, 1);  // Ctrl-Z ends the file
  EXPECT_EQ(Message(), "");
  Call("file_text_write_string", {f, S("x")});
  EXPECT_EQ(Message(), "File not opened for writing.");
}

TEST_F(FilesByNumber, TextWritingAndSlots) {
  EXPECT_EQ(Call("file_text_open_read", {S("nothing.txt")}).val, -1);
  EXPECT_EQ(Message(), "");
  double f = Call("file_text_open_write", {S("out.txt")}).val;
  // Each real is preceded by a blank. Whole numbers are written without decimals and the rest with
  // six, with 0.3 coming out as 0.299999.
  for (double x : {1.0 / 3, 7.0, 0.3, -2.25, 0.0}) Call("file_text_write_real", {f, x});
  Call("file_text_writeln", {f});
  Call("file_text_write_string", {f, RValue(std::u16string(u"\u00e9"))});
  Call("file_text_eof", {f});
  EXPECT_EQ(Message(), "File is not opened for reading.");
  Call("file_text_close", {f});
  EXPECT_EQ(Read("out.txt"), " 0.333333 7 0.299999 -2.250000 0\r\n\xC3\xA9");
  // Closing slot 0 reports a message, while slot 5, also unopened, reports none.
  Call("file_text_close", {0});
  EXPECT_EQ(Message(), "Trying to close unexisting text file.");
  Call("file_text_close", {5});
  EXPECT_EQ(Message(), "");

  double g = Call("file_text_open_append", {S("out.txt")}).val;
  Call("file_text_write_string", {g, S("!")});
  Call("file_text_close", {g});
  // Append mode writes after the existing text.
  EXPECT_EQ(Read("out.txt").back(), '!');
  // A file of the old system in Latin-1 reads as such.
  Write("latin.txt", "caf\xE9");
  g = Call("file_text_open_read", {S("latin.txt")}).val;
  EXPECT_EQ(Call("file_text_read_string", {g}).Text(), u"caf\u00e9");
}

TEST_F(FilesByNumber, SingleFileFunctions) {
  Call("file_read_string", {});
  EXPECT_EQ(Message(), "File not opened for reading.");
  Call("file_eof", {});
  EXPECT_EQ(Message(), "File is not opened for reading.");
  // A string followed by a real is written as "a 2.500000", which is what is read back below.
  Call("file_open_write", {S("one.txt")});
  Call("file_write_string", {S("a")});
  Call("file_write_real", {2.5});
  Call("file_writeln", {});
  Call("file_open_read", {S("one.txt")});  // closes the written file first
  EXPECT_EQ(Text(Call("file_read_string", {})), "a 2.500000");
  Call("file_close", {});
  Call("file_write_string", {S("b")});
  EXPECT_EQ(Message(), "File not opened for writing.");
  // A missing file gives no message, but no file is left open, so readln then reports an error.
  Call("file_open_read", {S("absent.txt")});
  EXPECT_EQ(Message(), "");
  Call("file_readln", {});
  EXPECT_EQ(Message(), "File not opened for reading.");
}

TEST_F(FilesByNumber, WindowsPathsFindFilesOfAnyCase) {
  std::filesystem::create_directories("Data/Levels");
  Write("Data/Levels/One.TXT", "first");
  // A lower-case path finds the mixed-case folders and file.
  double f = Call("file_text_open_read", {S("data\\levels\\one.txt")}).val;
  ASSERT_GT(f, 0);
  EXPECT_EQ(Text(Call("file_text_read_string", {f})), "first");
  EXPECT_EQ(Call("file_exists", {S("DATA\\LEVELS\\ONE.txt")}).val, 1);
  EXPECT_EQ(Call("directory_exists", {S("data\\LEVELS")}).val, 1);
  // A new file in an existing folder of other case goes into that folder.
  double g = Call("file_text_open_write", {S("data\\new.txt")}).val;
  Call("file_text_close", {g});
  EXPECT_TRUE(std::filesystem::exists("Data/new.txt"));
}

// A line without end (here a device of endless zeros) is cut at the limit with an
// error, instead of taking memory without bound; skipping it stops there too.
TEST_F(FilesByNumber, ALineWithoutEndIsCut) {
  double f = Call("file_text_open_read", {S("/dev/zero")}).val;
  ASSERT_EQ(f, 1);
  // The string read stops at kTextLineLimit characters.
  EXPECT_EQ(Call("file_text_read_string", {f}).Text().size(), kTextLineLimit);
  EXPECT_EQ(Message(), "Error reading string.");
  Call("file_text_readln", {f});
  EXPECT_EQ(Message(), "Error reading line.");
  Call("file_text_close", {f});
}
