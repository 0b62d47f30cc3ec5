#pragma once
// The effect chain of one playback slot, built from effect bits and run on
// the device's effect units. Parameter blocks keep the classic effect
// parameters and ranges; how each maps onto the device is described in
// docs/sound-effects.md.
#include <vector>

#include "platform/Platform_Audio.h"

enum : int {
  SOUND_FX_CHORUS = 1,
  SOUND_FX_ECHO = 2,
  SOUND_FX_FLANGER = 4,
  SOUND_FX_GARGLE = 8,
  SOUND_FX_REVERB = 16,
  SOUND_FX_COMPRESSOR = 32,
  SOUND_FX_EQUALIZER = 64,
  SOUND_FX_DISTORTION = 128,
  SOUND_FX_ENVIRONMENT = 256,
};

struct RChorusParams {  // also the flanger's block
  double wetDryMix, depth, feedback, frequency;
  int waveform;
  double delay;
  int phase;
};
struct RCompressorParams {
  double gain, attack, release, threshold, ratio, predelay;
};
struct REchoParams {
  double wetDryMix, feedback, leftDelay, rightDelay;
  int panDelay;
};
struct RGargleParams {
  int rateHz, waveShape;
};
struct REqualizerParams {
  double centre, bandwidth, gain;
};
struct RReverbParams {
  double inGain, reverbMix, reverbTime, highFreqRatio;
};

class CSoundEffects {
 public:
  CSoundEffects() = default;
  CSoundEffects(const CSoundEffects&) = delete;
  CSoundEffects& operator=(const CSoundEffects&) = delete;
  ~CSoundEffects() { Clear(); }

  // Replaces the chain; every effect starts from its default parameters.
  void Set(int bits);
  void Clear();
  // Each returns false (and changes nothing) when the chain lacks the effect
  // or a parameter is out of its range.
  bool SetChorus(const RChorusParams& p);
  bool SetFlanger(const RChorusParams& p);
  bool SetCompressor(const RCompressorParams& p);
  bool SetEcho(const REchoParams& p);
  bool SetGargle(const RGargleParams& p);
  bool SetEqualizer(const REqualizerParams& p);
  bool SetReverb(const RReverbParams& p);
  // Routes a device voice through the chain (or past it when empty).
  void Route(TAudioId voice) const;
  int Bits() const { return f_bits; }
  // The last parameters accepted for the effect, in block order; empty while
  // it has its defaults or is not in the chain.
  std::vector<double> Params(int bit) const;
  // The effects in the order the sound passes them, as bits.
  std::vector<int> Chain() const;

 private:
  struct RUnit {
    int bit = 0;
    TAudioId unit = 0;
    double dryShare = 1.0;  // how much of the untouched sound this effect keeps
    double wet = 1.0;       // gain of the effect's output
    bool insert = false;    // the effect replaces the sound instead of adding to it
    std::vector<double> params;
  };
  RUnit* Find(int bit);
  void Refresh();

  std::vector<RUnit> f_units;
  int f_bits = 0;
};
