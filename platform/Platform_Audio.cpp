#define AL_ALEXT_PROTOTYPES
#include "platform/Platform_Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/Platform_Drivers.h"

namespace {

// The sound layer feeds streams from a thread of its own while the game
// thread changes voices, so every entry point holds this lock: the error
// checks around a creation and the silent mix's clock stay consistent.
// Recursive because opening closes first and starting catches the silent
// mix up.
std::recursive_mutex audioMutex;
using Guard = std::lock_guard<std::recursive_mutex>;

// The device is opened at once, so a missing sound card is known (and said)
// at start; the mix on it (the context, about 11 MB of voice state in the
// library) is made on the first call that needs it, so a game that plays no
// sound never pays for it. Effect sends cost a third of that again and are
// added when the first effect unit is made.
struct RAudioState {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;  // null until first needed
  bool loopback = false;
  bool silent = false;
  int rate = 44100;
  int maxSends = 0;  // of the context as made: 0 until an effect is wanted
  float masterGain = 1.0f;
  uint64_t renderedFrames = 0;
  ALuint dryFilter = 0;
  std::chrono::steady_clock::time_point started;
  std::vector<float> scratch;
};
RAudioState audio;

struct REffectUnit {
  ALuint slot = 0;
  ALuint effect = 0;
};
std::unordered_map<TAudioId, REffectUnit> effectUnits;

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - audio.started).count();
}

// Enough voices for many overlapping sounds (each stereo sound takes two)
// and, once effects are used, as many effect sends as the chain can use.
constexpr ALCint kEffectSends = 9;

std::vector<ALCint> ContextAttributes(bool loopback, int rate, ALCint sends) {
  std::vector<ALCint> attrs = {ALC_MONO_SOURCES, 1024, ALC_STEREO_SOURCES, 16, ALC_MAX_AUXILIARY_SENDS, sends,
                               ALC_HRTF_SOFT, ALC_FALSE};
  if (loopback) {
    // Sums of overlapping sounds must stay exact in memory: no limiter.
    attrs.insert(attrs.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, rate, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
  }
  attrs.push_back(0);
  return attrs;
}

void ReadDeviceLimits() {
  ALCint value = 0;
  alcGetIntegerv(audio.device, ALC_FREQUENCY, 1, &value);
  if (value > 0) audio.rate = value;
  value = 0;
  alcGetIntegerv(audio.device, ALC_MAX_AUXILIARY_SENDS, 1, &value);
  audio.maxSends = value;
}

bool CreateContext(ALCint sends) {
  std::vector<ALCint> attrs = ContextAttributes(audio.loopback, audio.rate, sends);
  ALCcontext* context = alcCreateContext(audio.device, attrs.data());
  if (!context) return false;
  alcMakeContextCurrent(context);
  audio.context = context;
  ReadDeviceLimits();
  // The sound layer gives world positions with its own distance rules.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alListenerf(AL_GAIN, audio.masterGain);
  // Nothing has sounded on the silent mix so far, so nothing is behind.
  if (audio.silent) audio.renderedFrames = uint64_t(WallSeconds() * audio.rate);
  return true;
}

// Remakes the mix with effect sends; voices, buffers and their settings stay.
void AddEffectSends() {
  std::vector<ALCint> attrs = ContextAttributes(audio.loopback, audio.rate, kEffectSends);
  if (alcResetDeviceSOFT(audio.device, attrs.data())) ReadDeviceLimits();
}

void CloseDevice() {
  if (audio.context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(audio.context);
  }
  if (audio.device) alcCloseDevice(audio.device);
  audio.context = nullptr;
  audio.device = nullptr;
}

bool OpenLoopback(int rate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  audio.device = alcLoopbackOpenDeviceSOFT(nullptr);
  audio.loopback = true;
  audio.rate = rate;
  return audio.device != nullptr;
}

// Makes the mix if it is not there yet (with effect sends when asked). A
// device whose mix cannot be made gives way to the silent mix, so sounds keep
// their timing; false only when there is no mix at all.
bool EnsureContext(bool withSends = false) {
  if (audio.context) {
    if (withSends && audio.maxSends < kEffectSends) AddEffectSends();
    return true;
  }
  if (!audio.device) return false;
  ALCint sends = withSends ? kEffectSends : 0;
  if (CreateContext(sends)) return true;
  bool wasDevice = !audio.loopback;
  CloseDevice();
  if (!wasDevice || !OpenLoopback(44100)) return false;
  audio.silent = true;
  if (CreateContext(sends)) return true;
  CloseDevice();
  return false;
}

void SayNothing(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card, OpenAL and the ALSA library explain on stderr, line by
// line, every output they tried; the player gets the game's own message
// instead. Whoever wants the libraries' account sets ALSOFT_LOGLEVEL, which
// then leaves both as they are. ALSA is opened here only to give it a silent
// error handler; OpenAL opens the same library later and keeps the handler.
void QuietSoundLibraries() {
  if (std::getenv("ALSOFT_LOGLEVEL")) return;  // set by a person, or by an earlier call
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  using THandler = void (*)(const char*, int, const char*, int, const char*, ...);
  auto set = reinterpret_cast<int (*)(THandler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(SayNothing);
}

bool OpenDevice() {
  audio.device = alcOpenDevice(nullptr);
  audio.loopback = false;
  return audio.device != nullptr;
}

ALenum ParamEnum(TAudioParam param, TAudioEffect effect) {
  bool flanger = effect == TAudioEffect::Flanger;
  switch (param) {
    case TAudioParam::Waveform: return flanger ? AL_FLANGER_WAVEFORM : AL_CHORUS_WAVEFORM;
    case TAudioParam::Phase: return flanger ? AL_FLANGER_PHASE : AL_CHORUS_PHASE;
    case TAudioParam::Rate: return flanger ? AL_FLANGER_RATE : AL_CHORUS_RATE;
    case TAudioParam::Depth: return flanger ? AL_FLANGER_DEPTH : AL_CHORUS_DEPTH;
    case TAudioParam::Feedback: return flanger ? AL_FLANGER_FEEDBACK : AL_CHORUS_FEEDBACK;
    case TAudioParam::Delay: return flanger ? AL_FLANGER_DELAY : AL_CHORUS_DELAY;
    case TAudioParam::EchoDelay: return AL_ECHO_DELAY;
    case TAudioParam::EchoLRDelay: return AL_ECHO_LRDELAY;
    case TAudioParam::EchoDamping: return AL_ECHO_DAMPING;
    case TAudioParam::EchoFeedback: return AL_ECHO_FEEDBACK;
    case TAudioParam::EchoSpread: return AL_ECHO_SPREAD;
    case TAudioParam::RingFrequency: return AL_RING_MODULATOR_FREQUENCY;
    case TAudioParam::RingHighpass: return AL_RING_MODULATOR_HIGHPASS_CUTOFF;
    case TAudioParam::RingWaveform: return AL_RING_MODULATOR_WAVEFORM;
    case TAudioParam::LowGain: return AL_EQUALIZER_LOW_GAIN;
    case TAudioParam::LowCutoff: return AL_EQUALIZER_LOW_CUTOFF;
    case TAudioParam::Mid1Gain: return AL_EQUALIZER_MID1_GAIN;
    case TAudioParam::Mid1Centre: return AL_EQUALIZER_MID1_CENTER;
    case TAudioParam::Mid1Width: return AL_EQUALIZER_MID1_WIDTH;
    case TAudioParam::Mid2Gain: return AL_EQUALIZER_MID2_GAIN;
    case TAudioParam::Mid2Centre: return AL_EQUALIZER_MID2_CENTER;
    case TAudioParam::Mid2Width: return AL_EQUALIZER_MID2_WIDTH;
    case TAudioParam::HighGain: return AL_EQUALIZER_HIGH_GAIN;
    case TAudioParam::HighCutoff: return AL_EQUALIZER_HIGH_CUTOFF;
    case TAudioParam::ReverbGain: return AL_REVERB_GAIN;
    case TAudioParam::ReverbDecayTime: return AL_REVERB_DECAY_TIME;
    case TAudioParam::ReverbDecayHFRatio: return AL_REVERB_DECAY_HFRATIO;
    case TAudioParam::CompressorOn: return AL_COMPRESSOR_ONOFF;
  }
  return 0;
}

bool IntegerParam(TAudioParam param) {
  return param == TAudioParam::Waveform || param == TAudioParam::Phase || param == TAudioParam::RingWaveform ||
         param == TAudioParam::CompressorOn;
}

ALenum EffectType(TAudioEffect effect) {
  switch (effect) {
    case TAudioEffect::Chorus: return AL_EFFECT_CHORUS;
    case TAudioEffect::Flanger: return AL_EFFECT_FLANGER;
    case TAudioEffect::Echo: return AL_EFFECT_ECHO;
    case TAudioEffect::RingModulator: return AL_EFFECT_RING_MODULATOR;
    case TAudioEffect::Equalizer: return AL_EFFECT_EQUALIZER;
    case TAudioEffect::Reverb: return AL_EFFECT_REVERB;
    case TAudioEffect::Compressor: return AL_EFFECT_COMPRESSOR;
    case TAudioEffect::Distortion: return AL_EFFECT_DISTORTION;
  }
  return AL_EFFECT_NULL;
}

std::unordered_map<TAudioId, TAudioEffect> effectKinds;

}  // namespace

bool AudioOpen(TAudioMode mode, int loopbackRate) {
  Guard guard(audioMutex);
  AudioClose();
  audio = RAudioState{};
  audio.started = std::chrono::steady_clock::now();
  QuietSoundLibraries();  // before OpenAL reads its settings
  if (mode == TAudioMode::Loopback) return OpenLoopback(loopbackRate);
  TAudioDevice device = PlatformAudioDriver().d_device;
  // OpenAL Soft picks its back end from this variable when the first device opens.
  if (device == TAudioDevice::Null) setenv("ALSOFT_DRIVERS", "null", 1);
  if (device != TAudioDevice::Silent && OpenDevice()) return true;
  audio.silent = OpenLoopback(44100);
  return audio.silent;
}

void AudioClose() {
  Guard guard(audioMutex);
  for (auto& [id, unit] : effectUnits) {
    alDeleteAuxiliaryEffectSlots(1, &unit.slot);
    alDeleteEffects(1, &unit.effect);
  }
  effectUnits.clear();
  effectKinds.clear();
  if (audio.dryFilter) alDeleteFilters(1, &audio.dryFilter);
  CloseDevice();
  audio = RAudioState{};
}

std::string AudioLibraryVersion() {
  Guard guard(audioMutex);
  std::string version = "(unknown)";
  if (audio.context) {
    const ALchar* text = alGetString(AL_VERSION);
    return text ? text : version;
  }
  // Without a mix a silent one is made just to ask, beside whatever device
  // is open.
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return version;
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device) return version;
  std::vector<ALCint> attrs = ContextAttributes(true, 44100, 0);
  if (ALCcontext* context = alcCreateContext(device, attrs.data())) {
    alcMakeContextCurrent(context);
    if (const ALchar* text = alGetString(AL_VERSION)) version = text;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
  }
  alcCloseDevice(device);
  return version;
}

bool AudioIsOpen() {
  Guard guard(audioMutex);
  return audio.device != nullptr;
}
bool AudioIsSilent() {
  Guard guard(audioMutex);
  return audio.silent;
}
bool AudioIsLoopback() {
  Guard guard(audioMutex);
  return audio.loopback && !audio.silent;
}
int AudioRate() {
  Guard guard(audioMutex);
  // A device settles its rate only when its mix is made.
  if (!audio.loopback) EnsureContext();
  return audio.rate;
}
int AudioMaxSends() {
  Guard guard(audioMutex);
  EnsureContext(true);
  return audio.maxSends;
}

double AudioClock() {
  Guard guard(audioMutex);
  if (audio.loopback && !audio.silent) return double(audio.renderedFrames) / audio.rate;
  return WallSeconds();
}

void AudioRender(float* out, int frames) {
  Guard guard(audioMutex);
  if (!audio.loopback || frames <= 0 || !EnsureContext()) return;
  alcRenderSamplesSOFT(audio.device, out, frames);
  audio.renderedFrames += uint64_t(frames);
}

void AudioIdle() {
  Guard guard(audioMutex);
  if (!audio.silent || !audio.context) return;
  // Catch up with the wall clock, but never render more than a second at
  // once: after a long pause the sounds simply end late.
  uint64_t due = uint64_t(WallSeconds() * audio.rate);
  if (due <= audio.renderedFrames) return;
  uint64_t todo = std::min<uint64_t>(due - audio.renderedFrames, uint64_t(audio.rate));
  audio.scratch.resize(size_t(todo) * 2);
  alcRenderSamplesSOFT(audio.device, audio.scratch.data(), ALCsizei(todo));
  audio.renderedFrames = due;
}

void AudioSetMasterGain(float gain) {
  Guard guard(audioMutex);
  audio.masterGain = std::max(gain, 0.0f);
  if (audio.context) alListenerf(AL_GAIN, audio.masterGain);
}

TAudioId AudioBufferCreate(const float* samples, size_t frames, int rate) {
  Guard guard(audioMutex);
  if (frames > size_t(INT32_MAX / 4) || !EnsureContext()) return 0;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return 0;
  alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, samples, ALsizei(frames * sizeof(float)), rate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  return buffer;
}

void AudioBufferDelete(TAudioId buffer) {
  Guard guard(audioMutex);
  if (audio.context && buffer) alDeleteBuffers(1, &buffer);
}

TAudioId AudioVoiceCreate(TAudioPlacement placement) {
  Guard guard(audioMutex);
  if (!EnsureContext()) return 0;
  alGetError();
  ALuint voice = 0;
  alGenSources(1, &voice);
  if (alGetError() != AL_NO_ERROR) return 0;
  if (placement == TAudioPlacement::World) return voice;
  // A mono voice placed hard left or right reaches only that side at full
  // gain; two of them make a stereo voice whose sides have their own gains.
  float x = placement == TAudioPlacement::Left ? -1.0f : placement == TAudioPlacement::Right ? 1.0f : 0.0f;
  alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(voice, AL_POSITION, x, 0.0f, 0.0f);
  alSourcef(voice, AL_ROLLOFF_FACTOR, 0.0f);
  return voice;
}

void AudioVoiceDelete(TAudioId voice) {
  Guard guard(audioMutex);
  if (!audio.context || !voice) return;
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, 0);
  alDeleteSources(1, &voice);
}

void AudioVoiceSetBuffer(TAudioId voice, TAudioId buffer, bool loop) {
  Guard guard(audioMutex);
  alSourcei(voice, AL_BUFFER, ALint(buffer));
  alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioVoiceQueue(TAudioId voice, TAudioId buffer) {
  Guard guard(audioMutex);
  alSourceQueueBuffers(voice, 1, &buffer);
}

int AudioVoiceUnqueue(TAudioId voice, TAudioId* out, int max) {
  Guard guard(audioMutex);
  ALint processed = 0;
  alGetSourcei(voice, AL_BUFFERS_PROCESSED, &processed);
  int count = std::min<int>(processed, max);
  if (count > 0) alSourceUnqueueBuffers(voice, count, out);
  return std::max(count, 0);
}

int AudioVoiceQueued(TAudioId voice) {
  Guard guard(audioMutex);
  ALint queued = 0;
  alGetSourcei(voice, AL_BUFFERS_QUEUED, &queued);
  return queued;
}

void AudioVoicesPlay(const TAudioId* voices, int count) {
  Guard guard(audioMutex);
  // Without a device, the time since the last catch-up belongs to the sounds
  // already playing: a sound started now must not have it counted as played.
  AudioIdle();
  if (audio.context && count > 0) alSourcePlayv(count, voices);
}

void AudioVoiceStop(TAudioId voice) {
  Guard guard(audioMutex);
  if (audio.context && voice) alSourceStop(voice);
}

bool AudioVoiceIsPlaying(TAudioId voice) {
  Guard guard(audioMutex);
  if (!audio.context || !voice) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(voice, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void AudioVoiceSetGain(TAudioId voice, float gain) {
  Guard guard(audioMutex);
  alSourcef(voice, AL_GAIN, std::max(gain, 0.0f));
}

void AudioVoiceSetDryGain(TAudioId voice, float gain) {
  Guard guard(audioMutex);
  if (!audio.dryFilter) {
    alGenFilters(1, &audio.dryFilter);
    alFilteri(audio.dryFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
  }
  // Filter settings are copied into the voice when attached.
  alFilterf(audio.dryFilter, AL_LOWPASS_GAIN, std::clamp(gain, 0.0f, 1.0f));
  alFilterf(audio.dryFilter, AL_LOWPASS_GAINHF, 1.0f);
  alSourcei(voice, AL_DIRECT_FILTER, ALint(audio.dryFilter));
}

void AudioVoiceSetPosition(TAudioId voice, float x, float y, float z) {
  Guard guard(audioMutex);
  alSource3f(voice, AL_POSITION, x, y, z);
}
void AudioVoiceSetVelocity(TAudioId voice, float x, float y, float z) {
  Guard guard(audioMutex);
  alSource3f(voice, AL_VELOCITY, x, y, z);
}

void AudioVoiceSetDistance(TAudioId voice, float minimum, float maximum) {
  Guard guard(audioMutex);
  alSourcef(voice, AL_REFERENCE_DISTANCE, minimum);
  alSourcef(voice, AL_MAX_DISTANCE, maximum);
}

void AudioVoiceSetCone(TAudioId voice, float x, float y, float z, float insideDeg, float outsideDeg,
                       float outsideGain) {
  Guard guard(audioMutex);
  alSource3f(voice, AL_DIRECTION, x, y, z);
  alSourcef(voice, AL_CONE_INNER_ANGLE, std::clamp(insideDeg, 0.0f, 360.0f));
  alSourcef(voice, AL_CONE_OUTER_ANGLE, std::clamp(outsideDeg, 0.0f, 360.0f));
  alSourcef(voice, AL_CONE_OUTER_GAIN, std::clamp(outsideGain, 0.0f, 1.0f));
}

void AudioVoiceSetSends(TAudioId voice, const TAudioId* units, int count) {
  Guard guard(audioMutex);
  for (int send = 0; send < audio.maxSends; ++send) {
    ALuint slot = 0;
    if (send < count) {
      auto found = effectUnits.find(units[send]);
      if (found != effectUnits.end()) slot = found->second.slot;
    }
    alSource3i(voice, AL_AUXILIARY_SEND_FILTER, ALint(slot), send, AL_FILTER_NULL);
  }
}

TAudioId AudioEffectCreate(TAudioEffect effect) {
  Guard guard(audioMutex);
  if (!EnsureContext(true)) return 0;
  alGetError();
  REffectUnit unit;
  alGenAuxiliaryEffectSlots(1, &unit.slot);
  if (alGetError() != AL_NO_ERROR) return 0;
  alGenEffects(1, &unit.effect);
  alEffecti(unit.effect, AL_EFFECT_TYPE, EffectType(effect));
  if (alGetError() != AL_NO_ERROR) {
    alDeleteEffects(1, &unit.effect);
    alDeleteAuxiliaryEffectSlots(1, &unit.slot);
    return 0;
  }
  alAuxiliaryEffectSloti(unit.slot, AL_EFFECTSLOT_EFFECT, ALint(unit.effect));
  effectUnits[unit.slot] = unit;
  effectKinds[unit.slot] = effect;
  return unit.slot;
}

void AudioEffectDelete(TAudioId id) {
  Guard guard(audioMutex);
  auto found = effectUnits.find(id);
  if (found == effectUnits.end()) return;
  alDeleteAuxiliaryEffectSlots(1, &found->second.slot);
  alDeleteEffects(1, &found->second.effect);
  effectUnits.erase(found);
  effectKinds.erase(id);
}

void AudioEffectSet(TAudioId id, TAudioParam param, float value) {
  Guard guard(audioMutex);
  auto found = effectUnits.find(id);
  if (found == effectUnits.end()) return;
  ALenum name = ParamEnum(param, effectKinds[id]);
  if (IntegerParam(param))
    alEffecti(found->second.effect, name, ALint(value));
  else
    alEffectf(found->second.effect, name, value);
  // A slot holds a copy of its effect: hand the new settings over.
  alAuxiliaryEffectSloti(found->second.slot, AL_EFFECTSLOT_EFFECT, ALint(found->second.effect));
}

void AudioEffectSetGain(TAudioId id, float gain) {
  Guard guard(audioMutex);
  auto found = effectUnits.find(id);
  if (found != effectUnits.end())
    alAuxiliaryEffectSlotf(found->second.slot, AL_EFFECTSLOT_GAIN, std::clamp(gain, 0.0f, 1.0f));
}
