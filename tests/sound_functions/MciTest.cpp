// The media command interface over a generated WAV file on the loopback device.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "SoundCall.h"
#include "sound/Sound_Mixer.h"
#include "sound/Support_Media.h"

namespace {

// Calls the MCI_command built-in with one string argument and turns the answer into UTF-8, so
// every check below compares plain strings, with "" standing for failure.
std::string Send(const std::string& command) { return Text(Call("MCI_command", {S(command)})); }

class Mci : public testing::Test {
 protected:
  // Sound messages go to an empty handler, and loopback mode lets Render drive playback without a
  // device. The one-second tone gets a name with a space, so every open must quote it.
  void SetUp() override {
    SoundSetMessageHandler([](const std::u16string&) {});
    ASSERT_TRUE(SoundInit(TAudioMode::Loopback));
    file = WriteTempFile("mci tone.wav", MakeWav(1.0));
  }
  // The layer is finished before its handler is cleared, so anything reported during shutdown
  // still reaches the empty handler; the tone file is deleted last.
  void TearDown() override {
    SoundFinish();
    SoundSetMessageHandler(nullptr);
    std::remove(file.c_str());
  }
  std::string file;
};

// The alias is given as "Tune" and then used as "tune" and "TUNE", so device names match without
// regard to case.
TEST_F(Mci, OpenPlayStatusStopClose) {
  std::string id = Send("open \"" + file + "\" type waveaudio alias Tune");
  EXPECT_FALSE(id.empty());
  // The answer to open is a device id made only of digits.
  EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
  // Length is in milliseconds, so the 1.0 s tone reports 1000.
  EXPECT_EQ(Send("status tune length"), "1000");
  EXPECT_EQ(Send("status tune mode"), "stopped");
  EXPECT_EQ(Send("set tune time format milliseconds"), "");
  EXPECT_EQ(Send("play tune"), "");
  EXPECT_EQ(Send("status TUNE mode"), "playing");
  // Rendering 0.3 s of the mix should move the position to about 300 ms; the 30 ms tolerance
  // allows for Render advancing in fixed chunks.
  Render(0.3);
  int position = std::stoi(Send("status tune position"));
  EXPECT_NEAR(position, 300, 30);
  Send("stop tune");
  EXPECT_EQ(Send("status tune mode"), "stopped");
  // Stopping keeps the position where it was rather than rewinding.
  EXPECT_NEAR(std::stoi(Send("status tune position")), position, 30);
  // Played through from the middle, it ends at the end.
  Send("play tune from 800");
  // From 800 only 200 ms remain, so rendering 0.4 s runs past the end; the device stops by itself
  // and the position stays at the length, 1000.
  Render(0.4);
  EXPECT_EQ(Send("status tune mode"), "stopped");
  EXPECT_EQ(Send("status tune position"), "1000");
  Send("close tune");
  // A closed alias answers empty, the same as a name that was never opened.
  EXPECT_EQ(Send("status tune mode"), "");
}

TEST_F(Mci, PauseResumeSeekAndRepeat) {
  Send("open \"" + file + "\" alias t");
  // The range ends at 400 ms, so after 0.6 s a single pass would be over; still "playing" shows
  // the repeat looping back.
  Send("play t from 0 to 400 repeat");
  Render(0.6);
  EXPECT_EQ(Send("status t mode"), "playing");
  Send("pause t");
  EXPECT_EQ(Send("status t mode"), "paused");
  Send("resume t");
  EXPECT_EQ(Send("status t mode"), "playing");
  // Seeking stops playback and sets the position exactly, and "end" seeks to the length, 1000.
  Send("seek t to 250");
  EXPECT_EQ(Send("status t mode"), "stopped");
  EXPECT_EQ(Send("status t position"), "250");
  Send("seek t to end");
  EXPECT_EQ(Send("status t position"), "1000");
  // "close all" closes every open device, including the alias t.
  Send("close all");
  EXPECT_EQ(Send("status t mode"), "");
}

// Opened without an alias, the device is named by its file path. This path has no space, so it is
// given unquoted.
TEST_F(Mci, DeviceNamedByItsFile) {
  std::string plain = WriteTempFile("plain.wav", MakeWav(0.5));
  EXPECT_FALSE(Send("open " + plain).empty());
  EXPECT_EQ(Send("status " + plain + " length"), "500");
  Send("play " + plain);
  EXPECT_EQ(Send("status " + plain + " mode"), "playing");
  // The path device is closed before the same file is opened again under alias w.
  Send("close " + plain);
  // Windows-style names reach the same file.
  std::string windows = plain;
  // Every '/' becomes '\', and the open below must still reach the file.
  for (char& c : windows)
    if (c == '/') c = '\\';
  EXPECT_FALSE(Send("open \"" + windows + "\" alias w").empty());
  EXPECT_EQ(Send("status w length"), "500");
  std::remove(plain.c_str());
}

TEST_F(Mci, FailingCommandsAnswerEmpty) {
  // If any file name below were handed to a shell, the touch inside it would create this marker;
  // the check after the loop requires that it does not exist.
  std::string marker = testing::TempDir() + "mci_marker";
  // Five text bytes with a .wav name, so opening it has to fail on the content rather than on the
  // name.
  std::string text = WriteTempFile("text.wav", {'h', 'e', 'l', 'l', 'o'});
  // An empty command, an open with no name, the CD device, a new recording device, a missing file,
  // a file that is not audio, unknown devices, unsupported commands, and an open with a trailing
  // unknown word.
  const std::string failing[] = {
      "", "open", "open cdaudio", "open new type waveaudio alias rec",
      "open /no/such/file.wav alias x", "open \"" + text + "\" alias x",
      // File names are only ever opened, never run.
      "open \"$(touch " + marker + ")\" alias x", "open `touch " + marker + "` alias x",
      "play nothing", "status nothing mode", "record x", "save x out.wav", "sysinfo all quantity",
      "open \"" + file + "\" alias a bogus",
  };
  for (const std::string& command : failing) EXPECT_EQ(Send(command), "") << command;
  EXPECT_FALSE(std::filesystem::exists(marker));
  // A taken alias cannot be opened twice; unknown items and formats fail.
  EXPECT_FALSE(Send("open \"" + file + "\" alias a").empty());
  // "A" collides with the existing "a" because aliases compare without case.
  EXPECT_EQ(Send("open \"" + file + "\" alias A"), "");
  EXPECT_EQ(Send("status a bogus"), "");
  // Only the millisecond time format is taken, and a start at 5000 ms lies past the 1000 ms
  // length.
  EXPECT_EQ(Send("set a time format frames"), "");
  EXPECT_EQ(Send("play a from 5000"), "");
  // None of the failed commands changed the device's state.
  EXPECT_EQ(Send("status a mode"), "stopped");
  std::remove(text.c_str());
}

TEST_F(Mci, FinishingTheLayerClosesDevices) {
  Send("open \"" + file + "\" alias f");
  Send("play f");
  // Finishing the layer closes every device, so the alias no longer answers.
  SoundFinish();
  EXPECT_EQ(Send("status f mode"), "");
  // The layer is started again so that TearDown's SoundFinish has a running layer to finish, as in
  // every other test.
  ASSERT_TRUE(SoundInit(TAudioMode::Loopback));
}

}  // namespace
