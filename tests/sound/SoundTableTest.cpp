/*
 * Exercises the sound table on top of the sample slots. It covers adding, deleting, replacing and
 * finding entries by name, when an entry takes a slot, how stored volume, pan and effects reach
 * the slot on restore, and how unplayable data or a missing layer turn an entry into a media file.
 * SetUp opens the loopback mix, empties a per-process temporary directory and hands it to the
 * table, then writes a WAV tone file to add. TearDown clears the table before shutting the layer
 * down and removes the directory.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>

#include <filesystem>

#include "SoundFixtures.h"
#include "data/Data_Text.h"
#include "sound/Sound_Mixer.h"
#include "sound/Sound_Main.h"

namespace {

class SoundTableTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SoundInit(TAudioMode::Loopback));
    temp = testing::TempDir() + "sound_table_" + std::to_string(getpid()) + "/";
    std::filesystem::remove_all(temp);
    std::filesystem::create_directories(temp);
    SoundSetTempDirectory(Utf8ToUtf16(temp));
    wav = Utf8ToUtf16(WriteTemp("table_tone.wav", MakeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.2)));
  }
  void TearDown() override {
    SoundClearAll();
    SoundFinish();
    std::filesystem::remove_all(temp);
  }
  std::string temp;
  std::u16string wav;
};

TEST_F(SoundTableTest, AddDeleteAndNames) {
  EXPECT_EQ(SoundAdd(u"/no/such/file.wav", SOUND_KIND_NORMAL, true), -1);
  EXPECT_EQ(SoundCount(), 0);
  // A failed add appends nothing. Good adds take indices in order, and names default to __newsound
  // followed by the index.
  EXPECT_EQ(SoundAdd(wav, SOUND_KIND_NORMAL, true), 0);
  EXPECT_EQ(SoundAdd(wav, SOUND_KIND_MUSIC, false), 1);
  EXPECT_EQ(SoundGetName(1), u"__newsound1");
  EXPECT_EQ(SoundFind(u"__newsound1"), 1);
  EXPECT_EQ(SoundGet(0)->s_extension, u".wav");
  EXPECT_EQ(SoundGet(0)->s_origname, std::filesystem::path(Utf16ToUtf8(wav)).filename().u16string());
  // Deleting empties the entry but keeps its index, so the count stays 2 and a second delete
  // fails.
  EXPECT_TRUE(SoundDelete(1));
  EXPECT_FALSE(SoundDelete(1));
  EXPECT_EQ(SoundCount(), 2);
  EXPECT_EQ(SoundGetName(1), u"<undefined>");
  EXPECT_EQ(SoundFind(u"__newsound1"), -1);
  EXPECT_EQ(SoundFind(u""), -1);
  EXPECT_EQ(SoundGet(1), nullptr);
  // Replacing an emptied entry fills it again; additions still append.
  EXPECT_TRUE(SoundReplace(1, wav, SOUND_KIND_NORMAL, true));
  // Index 5 is past the entries and is refused.
  EXPECT_FALSE(SoundReplace(5, wav, SOUND_KIND_NORMAL, true));
  EXPECT_EQ(SoundAdd(wav, SOUND_KIND_NORMAL, true), 2);
}

TEST_F(SoundTableTest, PreloadDecidesWhenTheSlotIsTaken) {
  int eager = SoundAdd(wav, SOUND_KIND_NORMAL, true);
  int lazy = SoundAdd(wav, SOUND_KIND_NORMAL, false);
  // Preloaded entries take a slot at once; lazy ones stay at -1 until SoundGetSoundId loads them.
  EXPECT_GE(SoundGet(eager)->s_soundid, 0);
  EXPECT_EQ(SoundGet(lazy)->s_soundid, -1);
  int slot = SoundGetSoundId(*SoundGet(lazy));
  EXPECT_GE(slot, 0);
  EXPECT_EQ(SoundGet(lazy)->s_soundid, slot);
  // Discarding frees the slot but keeps the stored data, so the entry can load again.
  SoundDiscard(*SoundGet(lazy));
  EXPECT_EQ(SoundGet(lazy)->s_soundid, -1);
  EXPECT_FALSE(SampleGet(slot));
  EXPECT_GE(SoundGetSoundId(*SoundGet(lazy)), 0);  // its data stayed
}

TEST_F(SoundTableTest, StoredSettingsApplyOnLoad) {
  CSound sound;
  sound.s_kind = SOUND_KIND_NORMAL;
  sound.s_sound = CStream(MakeTone(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.2));
  sound.s_volume = 0.5;
  sound.s_pan = -0.25;
  sound.s_effects = SOUND_FX_ECHO;
  SoundRestore(sound);
  int index = sound.s_soundid;
  const RSoundSample* slot = SampleGet(index);
  ASSERT_NE(slot, nullptr);
  // Volume 0.5 and pan -0.25 become the same -4800 and -2500 centibels that the playback tests
  // measure.
  EXPECT_EQ(slot->path->volume, -4800);
  EXPECT_EQ(slot->path->pan, -2500);
  EXPECT_EQ(slot->path->effects->Bits(), SOUND_FX_ECHO);
  // Release frees the slot and resets the id to -1.
  SoundRelease(sound);
  EXPECT_EQ(SampleGet(index), nullptr);
  EXPECT_EQ(sound.s_soundid, -1);
}

// Data that the slots cannot take goes to the media player through a
// temporary file, whose name the stored extension cannot steer.
TEST_F(SoundTableTest, UnplayableDataBecomesAMediaFile) {
  CSound sound;
  sound.s_kind = SOUND_KIND_NORMAL;
  sound.s_extension = u"/../../escape";
  sound.s_sound = CStream(TBytes(64, 0x55));
  SoundRestore(sound);
  // Data the slot loaders refuse turns the entry into a media file, and its stored bytes are
  // dropped.
  EXPECT_EQ(sound.s_kind, SOUND_KIND_MEDIA);
  EXPECT_FALSE(sound.s_sound.has_value());
  ASSERT_GE(sound.s_soundid, 0);
  std::filesystem::path written = Utf16ToUtf8(sound.s_fname);
  // The file is named inside the temporary directory, and only the last extension part of the
  // stored value survives.
  EXPECT_EQ(written.parent_path(), std::filesystem::path(temp).parent_path());
  EXPECT_EQ(written.extension(), ".escape");
  EXPECT_EQ(std::filesystem::file_size(written), 64u);
  EXPECT_EQ(SampleGet(sound.s_soundid)->fname, sound.s_fname);
  SoundRelease(sound);
}

// Without the layer every sound is a media file, played one at a time.
TEST(SoundTableWithoutLayer, SoundsFallBackToMediaFiles) {
  // There is no SoundInit here, so the table runs with no layer.
  SoundSetTempDirectory(Utf8ToUtf16(testing::TempDir()));
  CSound sound;
  sound.s_kind = SOUND_KIND_MUSIC;
  sound.s_extension = u".mid";
  sound.s_sound = CStream(MakeMidi());
  EXPECT_GE(SoundGetSoundId(sound), 0);
  EXPECT_EQ(sound.s_kind, SOUND_KIND_MEDIA);
  SamplePlay(sound.s_soundid, false);  // no player: nothing happens
  EXPECT_FALSE(SampleIsPlaying(sound.s_soundid));
  SoundRelease(sound);
  // Frees the slot taken by the fallback.
  SampleFreeAll();
}

}  // namespace
