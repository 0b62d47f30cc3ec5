// CD functions: on this machine's drive-less command interface, and on a
// scripted drive that shows which commands they send.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SoundCall.h"
#include "sound/Support_CD.h"

namespace {

// With no sender set, every query answers 0, commands leave that unchanged, the raw command
// returns an empty string, and no message is raised.
TEST(CdNoDrive, QueriesAnswerZeroAndCommandsDoNothing) {
  const char* queries[] = {"cd_present", "cd_number", "cd_playing", "cd_paused", "cd_track",
                           "cd_length", "cd_position", "cd_track_position"};
  for (const char* name : queries) EXPECT_EQ(Call(name, {}).val, 0) << name;
  EXPECT_EQ(Call("cd_track_length", {1}).val, 0);
  for (const char* name : {"cd_init", "cd_stop", "cd_pause", "cd_resume", "cd_open_door", "cd_close_door"})
    Call(name, {});
  Call("cd_play", {1, 3});
  Call("cd_set_position", {1000});
  Call("cd_set_track_position", {1000});
  EXPECT_EQ(Call("cd_present", {}).val, 0);
  EXPECT_EQ(Text(Call("MCI_command", {S("status cdaudio media present")})), "");
  EXPECT_TRUE(TakeMessages().empty());
}

// A drive with a 10-track disc that answers status commands from a table.
struct RDrive {
  std::map<std::string, std::string> answers;
  std::vector<std::string> sent;
};
// Shared with DriveSend, which the CD functions call as a plain function; SetUp resets it for each
// test.
RDrive drive;

// Records each command in order and replies from the table, with an empty string for any command
// not in it; it always reports success.
bool DriveSend(const std::u16string& command, std::u16string& reply) {
  std::string text = Utf16ToUtf8(command);
  drive.sent.push_back(text);
  auto it = drive.answers.find(text);
  reply = it == drive.answers.end() ? u"" : Utf8ToUtf16(it->second);
  return true;
}

class CdDrive : public testing::Test {
 protected:
  void SetUp() override {
    drive = RDrive{};
    drive.answers = {{"status cdaudio media present", "true"},
                     {"status cdaudio number of tracks", "10"},
                     {"status cdaudio mode", "stopped"},
                     {"status cdaudio position", "04:01:45:20"},
                     {"status cdaudio length wait", "2712345"},
                     {"status cdaudio length track 3", "183000"}};
    CdSetSender(DriveSend);
  }
  // Unhooked so that later tests see no drive.
  void TearDown() override { CdSetSender(nullptr); }
  // The commands sent that begin with the word.
  std::vector<std::string> Sent(const std::string& verb) {
    std::vector<std::string> out;
    for (const std::string& c : drive.sent)
      if (c.rfind(verb + " ", 0) == 0) out.push_back(c);
    // Clears the whole log, matched or not, so the next call sees only newer commands.
    drive.sent.clear();
    return out;
  }
};

TEST_F(CdDrive, PlayRanges) {
  const struct {
    int first, last;
    std::vector<std::string> plays;
  } cases[] = {
      {3, 2, {}},
      {0, 2, {"play cdaudio from 1 to 3"}},
      {2, 10, {"play cdaudio from 2"}},
      {4, 4, {"play cdaudio from 4 to 5"}},
  };
  // A first track after the last sends nothing, and a first below 1 becomes 1. The end is
  // exclusive, one past last, and is left out when last is the final track, 10.
  for (const auto& c : cases) {
    Call("cd_play", {RValue(c.first), RValue(c.last)});
    EXPECT_EQ(Sent("play"), c.plays) << c.first << " " << c.last;
  }
}

TEST_F(CdDrive, Queries) {
  EXPECT_EQ(Call("cd_present", {}).val, 1);
  EXPECT_EQ(Call("cd_number", {}).val, 10);
  // Track 4 comes from the first field of the tmsf position 04:01:45:20, and its 01:45 gives
  // 105000 ms.
  EXPECT_EQ(Call("cd_track", {}).val, 4);
  EXPECT_EQ(Call("cd_track_position", {}).val, 105000);
  EXPECT_EQ(Call("cd_length", {}).val, 2712345);
  EXPECT_EQ(Call("cd_track_length", {3}).val, 183000);
  // Tracks outside 1 to 10 answer 0.
  EXPECT_EQ(Call("cd_track_length", {11}).val, 0);
  EXPECT_EQ(Call("cd_track_length", {0}).val, 0);
  // Numeric replies are their digits alone.
  EXPECT_EQ(Call("cd_position", {}).val, 4014520);
  EXPECT_EQ(Call("cd_paused", {}).val, 1);  // a stopped disc counts as paused
  EXPECT_EQ(Call("cd_playing", {}).val, 0);
  drive.sent.clear();
  // Each query opens the device and checks for the disc; a length query switches the time format
  // to ms and back to tmsf around the request.
  Call("cd_length", {});
  EXPECT_EQ(drive.sent, (std::vector<std::string>{"open cdaudio", "set cdaudio time format ms wait",
                                                  "status cdaudio media present", "status cdaudio length wait",
                                                  "set cdaudio time format tmsf wait"}));
}

TEST_F(CdDrive, Positions) {
  Call("cd_set_track_position", {125500});
  // 125500 ms on current track 4 is 2 min 5.5 s; the seek goes to whole seconds, 4:2:5.
  EXPECT_EQ(Sent("seek"), std::vector<std::string>{"seek cdaudio to 4:2:5"});
  drive.answers["status cdaudio mode"] = "playing";
  Call("cd_set_position", {90000});
  // While the mode reads playing, setting the position plays from the new ms value.
  EXPECT_EQ(Sent("play"), std::vector<std::string>{"play cdaudio from 90000"});
  drive.answers["status cdaudio media present"] = "false";
  Call("cd_stop", {});
  Call("cd_resume", {});
  // Once the disc reads absent, stop and resume send no stop, and the track count drops to 0.
  EXPECT_TRUE(Sent("stop").empty());
  EXPECT_EQ(Call("cd_number", {}).val, 0);
}

TEST_F(CdDrive, DoorAndInit) {
  Call("cd_init", {});
  Call("cd_open_door", {});
  Call("cd_close_door", {});
  // Init closes the device, then reopens it; each door command opens the device first.
  EXPECT_EQ(drive.sent, (std::vector<std::string>{"close cdaudio", "open cdaudio", "open cdaudio",
                                                  "set cdaudio door open", "open cdaudio",
                                                  "set cdaudio door closed"}));
}

}  // namespace
