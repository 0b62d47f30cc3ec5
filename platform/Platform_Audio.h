#pragma once
// The audio device behind the sound layer: one output mix with voices
// (sources), sample buffers and effect units. Everything above this header
// talks about voices and effects; only this file knows OpenAL.
//
// Three ways to run:
// - Device: the machine's default output.
// - Silent: no output device could be opened. The mix is rendered into a
//   scratch buffer at the pace of the wall clock, so sounds start, play for
//   their length and end exactly as they would with a device.
// - Loopback: nothing leaves the process; the owner pulls the mix into
//   memory with AudioRender. Tests use this to look at what would be heard.
#include <cstddef>
#include <cstdint>
#include <string>

enum class TAudioMode { Device, Loopback };

using TAudioId = uint32_t;  // 0 is never a valid voice, buffer or effect unit

// Opens the output. Device mode falls back to Silent when no device opens.
// False only when not even the silent mix can be created. The mix itself is
// made on first need (a buffer, a voice, the device's rate, a render).
bool AudioOpen(TAudioMode mode, int loopbackRate = 44100);
void AudioClose();
// The OpenAL library's own version text ("1.1 ALSOFT 1.23.0"), asked of a
// device that plays nowhere, so it works without any sound hardware.
std::string AudioLibraryVersion();
bool AudioIsOpen();
bool AudioIsSilent();  // running without an output device
bool AudioIsLoopback();
int AudioRate();
// Seconds of mix produced so far: rendered frames for loopback, the wall
// clock otherwise. Timed volume changes follow this clock.
double AudioClock();
// Loopback only: renders frames of interleaved stereo float into out.
void AudioRender(float* out, int frames);
// Silent mode: advances the mix to the wall clock. Harmless otherwise.
void AudioIdle();
void AudioSetMasterGain(float gain);
int AudioMaxSends();  // makes the mix ready for effect units

// Sample buffers: mono float data kept by the device.
TAudioId AudioBufferCreate(const float* samples, size_t frames, int rate);
void AudioBufferDelete(TAudioId buffer);

// Voices.
enum class TAudioPlacement { Left, Right, Centre, World };
TAudioId AudioVoiceCreate(TAudioPlacement placement);
void AudioVoiceDelete(TAudioId voice);
void AudioVoiceSetBuffer(TAudioId voice, TAudioId buffer, bool loop);
void AudioVoiceQueue(TAudioId voice, TAudioId buffer);
// Takes finished buffers off a streaming voice; returns how many.
int AudioVoiceUnqueue(TAudioId voice, TAudioId* out, int max);
int AudioVoiceQueued(TAudioId voice);
void AudioVoicesPlay(const TAudioId* voices, int count);  // start together
void AudioVoiceStop(TAudioId voice);
bool AudioVoiceIsPlaying(TAudioId voice);
void AudioVoiceSetGain(TAudioId voice, float gain);
void AudioVoiceSetDryGain(TAudioId voice, float gain);
void AudioVoiceSetPosition(TAudioId voice, float x, float y, float z);
void AudioVoiceSetVelocity(TAudioId voice, float x, float y, float z);
void AudioVoiceSetDistance(TAudioId voice, float minimum, float maximum);
void AudioVoiceSetCone(TAudioId voice, float x, float y, float z, float insideDeg, float outsideDeg,
                       float outsideGain);
// Routes the voice into effect units (unused sends are cleared).
void AudioVoiceSetSends(TAudioId voice, const TAudioId* units, int count);

// Effect units: one effect each, whose output joins the mix at a gain.
enum class TAudioEffect { Chorus, Flanger, Echo, RingModulator, Equalizer, Reverb, Compressor, Distortion };
enum class TAudioParam {
  Waveform, Phase, Rate, Depth, Feedback, Delay,             // chorus, flanger
  EchoDelay, EchoLRDelay, EchoDamping, EchoFeedback, EchoSpread,
  RingFrequency, RingHighpass, RingWaveform,
  LowGain, LowCutoff, Mid1Gain, Mid1Centre, Mid1Width, Mid2Gain, Mid2Centre, Mid2Width,
  HighGain, HighCutoff,
  ReverbGain, ReverbDecayTime, ReverbDecayHFRatio,
  CompressorOn,
};
TAudioId AudioEffectCreate(TAudioEffect effect);
void AudioEffectDelete(TAudioId unit);
void AudioEffectSet(TAudioId unit, TAudioParam param, float value);
void AudioEffectSetGain(TAudioId unit, float gain);
