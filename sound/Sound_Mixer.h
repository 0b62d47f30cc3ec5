#pragma once
// The playback layer: a table of playback slots, each holding one loaded
// sound, and one media player for sounds that the slots cannot take.
//
// Kinds: 0 normal (mixes; playing it again overlaps another instance),
// 1 background music (replaces the music that plays), 2 3D (follows the 3D
// settings), 3 multimedia (a file played by the single media player).
//
// Every operation on a slot ignores an index outside the table, a free slot
// and a layer that was never started, unless said otherwise. Everything runs
// on the main thread; SoundUpdate must be called once per frame.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform_Audio.h"
#include "sound/Sound_Decode.h"
#include "sound/Sound_Effects.h"

class CSoundVoice;
struct RSoundClip;

enum : int { SOUND_KIND_NONE = -1, SOUND_KIND_NORMAL = 0, SOUND_KIND_MUSIC = 1, SOUND_KIND_3D = 2,
             SOUND_KIND_MEDIA = 3 };

// The loaded sound of a slot.
struct RSoundSegment {
  TSoundData data;                    // the file's bytes, for streamed instances
  std::shared_ptr<RSoundClip> clip;   // decoded buffers of a short sampled sound
};

// What the slot's audio path holds: volume, pan, effects and 3D settings,
// which act on every instance of the slot.
struct RSoundPath {
  double volumeFrom = 0, volumeTo = 0;  // hundredths of a decibel
  double fadeStart = 0, fadeLength = 0; // seconds on the audio clock
  double volume = 0;                    // current value, follows the fade
  int pan = 0;                          // hundredths of a decibel
  std::shared_ptr<CSoundEffects> effects = std::make_shared<CSoundEffects>();
  float position[3] = {0, 0, 0};
  float velocity[3] = {0, 0, 0};
  float minDistance = 1, maxDistance = 1e9f;
  float coneOrientation[3] = {0, 0, 1};
  float coneInside = 360, coneOutside = 360;
  int coneOutsideVolume = 0;
};

struct RSoundSample {
  bool inuse = false;
  int kind = SOUND_KIND_NORMAL;
  std::shared_ptr<RSoundSegment> segment;  // none for kind 3
  std::shared_ptr<RSoundPath> path;        // none for kind 3
  std::u16string fname;                    // kind 3: the file the media player opens
  std::vector<std::shared_ptr<CSoundVoice>> voices;  // playing instances
};

// Layer.
bool SoundInit(TAudioMode mode = TAudioMode::Device);
void SoundFinish();
bool SoundIsStarted();
// Per frame: fades, streaming, looping of the media player.
void SoundUpdate();
// Where messages for the player go ("No sound device detected. ...");
// a message box when none is set.
void SoundSetMessageHandler(std::function<void(const std::u16string&)> handler);

// Other players on the same device (the media devices of the command
// interface) follow the layer: update runs in every SoundUpdate, finish in
// SoundFinish before the device closes. Registering the same pair twice
// keeps one.
void SoundAddClient(void (*update)(), void (*finish)());

// Slots.
int SampleAllocate(int kind);
int SampleLoadFromMemory(const uint8_t* data, size_t size, int kind);
int SampleLoadFromFile(const std::u16string& file, int kind);
void SampleFree(int slot);
void SampleFreeAll();
void SamplePlay(int slot, bool loop);
void SampleStop(int slot);
void SampleStopAll();
bool SampleIsPlaying(int slot);
void SampleSetVolume(int slot, int fadeMs, double volume);
void SampleSetPan(int slot, double pan);
void SampleSetEffects(int slot, int bits);
void SampleSetChorus(int slot, double wetDryMix, double depth, double feedback, double frequency, double waveform,
                     double delay, double phase);
void SampleSetCompressor(int slot, double gain, double attack, double release, double threshold, double ratio,
                         double predelay);
void SampleSetEcho(int slot, double wetDryMix, double feedback, double leftDelay, double rightDelay,
                   double panDelay);
void SampleSetFlanger(int slot, double wetDryMix, double depth, double feedback, double frequency,
                      double waveform, double delay, double phase);
void SampleSetGargle(int slot, double rateHz, double waveShape);
void SampleSetEqualizer(int slot, double centre, double bandwidth, double gain);
void SampleSetReverb(int slot, double inGain, double reverbMix, double reverbTime, double highFreqRatio);
void Sample3DSetPosition(int slot, double x, double y, double z);
void Sample3DSetVelocity(int slot, double x, double y, double z);
void Sample3DSetDistance(int slot, double minimum, double maximum);
void Sample3DSetCone(int slot, int insideAngle, int outsideAngle, double x, double y, double z,
                     double outsideVolume);
void SoundSetGlobalVolume(double volume);
void SoundSetBackgroundTempo(double factor);
void SoundSetSearchDirectory(const std::u16string& directory);

// Inspection, for the sound functions and tests.
int SampleCount();
const RSoundSample* SampleGet(int slot);
int SoundGlobalVolumeValue();   // hundredths of a decibel as last set
double SoundBackgroundTempo();
