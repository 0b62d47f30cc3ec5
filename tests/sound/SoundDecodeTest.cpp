#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <memory>

#include "SoundFixtures.h"
#include "sound/Sound_Decode.h"

namespace {

struct RDecodeCase {
  const char* name;
  int format;
  double tolerance;  // lossy formats lose a little energy
};

double DecodedRms(CSoundDecoder& decoder, size_t& frames) {
  std::vector<float> buffer(4096 * size_t(decoder.Channels()));
  double sum = 0;
  frames = 0;
  while (size_t got = decoder.Read(buffer.data(), 4096)) {
    for (size_t i = 0; i < got * size_t(decoder.Channels()); ++i) sum += double(buffer[i]) * buffer[i];
    frames += got;
    if (frames > 10 * 44100) break;
  }
  return frames ? std::sqrt(sum / double(frames * size_t(decoder.Channels()))) : 0;
}

TSoundData Share(const TBytes& bytes) { return std::make_shared<std::vector<uint8_t>>(bytes); }

}  // namespace

// Every file form games carry decodes from memory to the tone that was written.
TEST(SoundDecode, FormatsDecodeFromMemory) {
  const RDecodeCase cases[] = {
      {"wav pcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.01},
      {"wav pcm u8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 0.02},
      {"wav pcm24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 0.01},
      {"wav pcm32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 0.01},
      {"wav float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.01},
      {"wav ima adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 0.03},
      {"wav ms adpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 0.03},
      {"wav u-law", SF_FORMAT_WAV | SF_FORMAT_ULAW, 0.02},
      {"wav a-law", SF_FORMAT_WAV | SF_FORMAT_ALAW, 0.02},
      {"ogg vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.05},
      {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.01},
      {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0.05},
  };
  const double expected = 0.5 / std::sqrt(2.0);
  for (const RDecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBytes bytes = MakeTone(c.format, 0.5, 0.5, 440, 44100, 2);
    std::unique_ptr<CSoundDecoder> decoder = SoundDecoderOpen(Share(bytes), 44100);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->Channels(), 2);
    EXPECT_EQ(decoder->Rate(), 44100);
    size_t frames = 0;
    EXPECT_NEAR(DecodedRms(*decoder, frames), expected, c.tolerance);
    // Encoders may pad to whole blocks, never lose a tenth of the length.
    EXPECT_GT(frames, size_t(0.45 * 44100));
    EXPECT_LT(frames, size_t(0.6 * 44100));
    ASSERT_TRUE(decoder->Rewind());
    EXPECT_GT(DecodedRms(*decoder, frames), 0.3);
  }
}

TEST(SoundDecode, MidiRendersNotes) {
  std::unique_ptr<CSoundDecoder> decoder = SoundDecoderOpen(Share(MakeMidi()), 44100);
  ASSERT_NE(decoder, nullptr);
  EXPECT_TRUE(decoder->IsMidi());
  std::vector<float> start(2 * 22050);
  ASSERT_EQ(decoder->Read(start.data(), 22050), 22050u);
  double sum = 0;
  for (float v : start) sum += double(v) * v;
  EXPECT_GT(std::sqrt(sum / double(start.size())), 0.02);
  size_t frames = 0;
  DecodedRms(*decoder, frames);
  frames += 22050;
  // Half a second of note plus its release, well under the tail limit.
  EXPECT_GT(frames, size_t(0.45 * 44100));
  EXPECT_LT(frames, size_t(2.6 * 44100));
}

TEST(SoundDecode, MidiTempoChangesLength) {
  auto length = [](double tempo) {
    std::unique_ptr<CSoundDecoder> decoder = SoundDecoderOpen(Share(MakeMidi(960)), 44100);
    decoder->SetTempo(tempo);
    size_t frames = 0;
    DecodedRms(*decoder, frames);
    return frames;
  };
  // Five seconds of note at normal speed; at double speed the note ends
  // 2.5 seconds sooner (the release after it stays the same).
  size_t normal = length(1.0), fast = length(2.0);
  EXPECT_NEAR(double(normal - fast) / 44100, 2.5, 0.2);
}

TEST(SoundDecode, RejectsWhatIsNotSound) {
  const TBytes cases[] = {
      {},
      {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0x7F, 'W', 'A', 'V', 'E'},
      TBytes(1000, 0x41),
  };
  for (const TBytes& bytes : cases) EXPECT_EQ(SoundDecoderOpen(Share(bytes), 44100), nullptr);
  EXPECT_EQ(SoundDecoderOpen(nullptr, 44100), nullptr);
}

// Foreign chunks are dropped and RIFF-wrapped MIDI is unwrapped; a chunk
// that claims more bytes than there are makes the file unreadable.
TEST(SoundDecode, MidiChunkStructure) {
  TBytes midi = MakeMidi();
  TBytes foreign = {midi.begin(), midi.begin() + 14};
  TBytes extra = {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2};
  foreign.insert(foreign.end(), extra.begin(), extra.end());
  foreign.insert(foreign.end(), midi.begin() + 14, midi.end());
  EXPECT_EQ(SoundMidiClean(foreign.data(), foreign.size()), midi);

  TBytes rmid = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a', uint8_t(midi.size()), 0, 0, 0};
  rmid.insert(rmid.end(), midi.begin(), midi.end());
  EXPECT_EQ(SoundMidiClean(rmid.data(), rmid.size()), midi);
  EXPECT_NE(SoundDecoderOpen(Share(rmid), 44100), nullptr);

  TBytes overlong = {midi.begin(), midi.begin() + 14};
  TBytes huge = {'M', 'R', 'I', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  overlong.insert(overlong.end(), huge.begin(), huge.end());
  EXPECT_TRUE(SoundMidiClean(overlong.data(), overlong.size()).empty());
  EXPECT_EQ(SoundDecoderOpen(Share(overlong), 44100), nullptr);
}

// A damaged MIDI file gives a decoder that ends, not one that runs forever.
TEST(SoundDecode, TruncatedMidiEnds) {
  TBytes midi = MakeMidi();
  midi.resize(midi.size() - 6);
  std::unique_ptr<CSoundDecoder> decoder = SoundDecoderOpen(Share(midi), 44100);
  if (!decoder) return;
  size_t frames = 0;
  DecodedRms(*decoder, frames);
  EXPECT_LT(frames, size_t(5 * 44100));
}
