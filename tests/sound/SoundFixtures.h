#pragma once
// Sounds made on the spot for the tests: tones written through libsndfile in
// any format it writes, a tiny MIDI file, and a loopback mix to listen to.
#include <cstdint>
#include <string>
#include <vector>

using TBytes = std::vector<uint8_t>;

// A sine tone as a complete sound file in the given libsndfile format.
TBytes MakeTone(int format, double seconds, double amplitude = 0.5, double hz = 440, int rate = 44100,
                int channels = 1);
// Format 0, one track: program 0, one middle C for the given ticks (96 per beat, 120 bpm).
TBytes MakeMidi(int noteTicks = 96);
std::string WriteTemp(const std::string& name, const TBytes& bytes);

// Interleaved stereo mix rendered on the loopback device in small chunks,
// with the layer's per-frame update between chunks (as the main loop does).
struct RMix {
  std::vector<float> samples;
  int rate = 44100;
  size_t Frames() const { return samples.size() / 2; }
  // Root mean square of one channel (0 left, 1 right) between two times.
  double Rms(int channel, double from, double to) const;
};
RMix RenderMix(double seconds);
