/*
 * Builds test inputs and measures output. MakeTone writes a sine through libsndfile to a temporary
 * file and returns its bytes, MakeMidi assembles a one-note MIDI file in memory, and WriteTemp
 * stores bytes under a per-process name. RenderMix pulls the loopback mix chunk by chunk, calling
 * SoundUpdate before each chunk, into an RMix whose Rms measures one channel over a time window.
 */
#include "SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/Platform_Audio.h"
#include "sound/Sound_Mixer.h"

TBytes MakeTone(int format, double seconds, double amplitude, double hz, int rate, int channels) {
  // Test processes run side by side: a name of this process's own.
  std::string path = testing::TempDir() + "tone_fixture_" + std::to_string(getpid()) + ".tmp";
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  // On failure the test is marked failed and an empty byte vector is returned, which the loaders
  // then receive.
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
  if (!file) return {};
  // Frames truncate: 0.05 s at 44100 Hz is 2205 frames. Every channel carries the same sample,
  // starting at phase zero.
  size_t frames = size_t(seconds * rate);
  std::vector<float> samples(frames * size_t(channels));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples[i * size_t(channels) + size_t(c)] = float(amplitude * std::sin(2 * M_PI * hz * double(i) / rate));
  sf_writef_float(file, samples.data(), sf_count_t(frames));
  sf_close(file);
  std::ifstream in(path, std::ios::binary);
  TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The bytes are read back whole and the file is deleted, so nothing stays on disk.
  std::remove(path.c_str());
  return bytes;
}

TBytes MakeMidi(int noteTicks) {
  TBytes track = {0x00, 0xC0, 0x00,                // program 0 (piano)
                  0x00, 0x90, 0x3C, 0x64};         // note on, middle C
  // Variable-length delta time of the note off.
  if (noteTicks >= 128) track.push_back(uint8_t(0x80 | (noteTicks >> 7)));
  track.push_back(uint8_t(noteTicks & 0x7F));
  track.insert(track.end(), {0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
  // The 22-byte header comes first and the track follows; the track's length sits in the last
  // header byte alone, 15 or 16 bytes here.
  TBytes midi(22 + track.size());
  const uint8_t header[22] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0,
                              uint8_t(track.size())};
  std::copy(std::begin(header), std::end(header), midi.begin());
  std::copy(track.begin(), track.end(), midi.begin() + 22);
  return midi;
}

std::string WriteTemp(const std::string& name, const TBytes& bytes) {
  std::string path = testing::TempDir() + std::to_string(getpid()) + "_" + name;
  // Nothing here removes the file; callers load it through the returned path.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

double RMix::Rms(int channel, double from, double to) const {
  // Seconds become frames at the mix rate, and the end is clamped to the rendered length; an empty
  // or reversed window returns 0. At 44100 Hz, 0.11–0.15 s is frames 4851 to 6615, read at stride
  // 2 from the interleaved buffer.
  size_t a = size_t(from * rate), b = std::min(Frames(), size_t(to * rate));
  if (b <= a) return 0;
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += double(samples[i * 2 + size_t(channel)]) * samples[i * 2 + size_t(channel)];
  return std::sqrt(sum / double(b - a));
}

RMix RenderMix(double seconds) {
  constexpr int kChunk = 441;  // 10 ms, about the pace of frames
  RMix mix;
  mix.rate = AudioRate();
  size_t frames = size_t(seconds * mix.rate);
  mix.samples.resize(frames * 2);
  for (size_t done = 0; done < frames; done += kChunk) {
    // The layer's update runs before every chunk, so stops, fades and ends take effect only at
    // chunk boundaries. The last chunk is cut to the frames left.
    SoundUpdate();
    AudioRender(mix.samples.data() + done * 2, int(std::min<size_t>(kChunk, frames - done)));
  }
  return mix;
}
