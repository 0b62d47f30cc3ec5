/*
 * Runs the playback layer: numbered sample slots, each either a mixer slot with an RSoundPath
 * (volume and fade, pan, effect chain, 3D placement) and a decoded segment, or a media slot naming
 * a file for the single media player. SampleAllocate and the Load functions fill slots; SamplePlay
 * makes a CSoundVoice per instance, from a shared decoded clip or from its own decoder, applies
 * the path and keeps the voice in the slot. Setters change the path and reapply it to live voices.
 * SoundUpdate, called regularly, advances fades, updates voices, drops finished ones and drives
 * the media player and clients.
 */
#include "sound/Sound_Mixer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "data/Data_Text.h"
#include "platform/Platform_MessageBox.h"
#include "sound/Sound_Voice.h"

namespace {

// Sampled sounds up to this length are decoded once and shared by all their
// instances; longer ones stream, each instance from its own decoder.
constexpr double kClipSeconds = 20.0;
// The media player reads its file into memory; nothing games play comes
// near this, a bigger file is treated as unplayable.
constexpr uintmax_t kMediaFileLimit = uintmax_t(1) << 30;
// A media file name longer than this is refused with a message before the player is touched.
constexpr size_t kMediaNameLimit = 126;

struct RMediaPlayer {
  std::u16string fname;  // the file it holds open
  std::unique_ptr<CSoundVoice> voice;
};

// All layer state in one value, so SoundInit and SoundFinish reset it with a single assignment.
struct RLayer {
  bool started = false;  // the media player exists
  std::vector<RSoundSample> samples;
  RMediaPlayer player;
  // Used by PlaySegment to find and stop the previous music when new music starts; SampleFree
  // resets it to -1 when that slot goes.
  int musicSlot = -1;    // the slot whose instance is the background music
  int globalVolume = 0;  // hundredths of a decibel
  double tempo = 1.0;
  std::u16string searchDirectory;
};
RLayer layer;

std::function<void(const std::u16string&)> messageHandler;

// Callbacks registered from elsewhere: update runs at the end of each SoundUpdate, finish at the
// start of SoundFinish; either may be null and is then skipped.
struct RClient {
  void (*update)();
  void (*finish)();
};
std::vector<RClient> clients;

// Messages go to the installed handler when there is one, otherwise to a platform message box.
void ShowMessage(const char* text) {
  if (messageHandler)
    messageHandler(U16(text));
  else
    PlatformMessageBox("Quillon", text);
}

// Reals become integers rounding halves to even; garbage cannot overflow.
long long RoundEven(double x) {
  if (std::isnan(x)) return 0;
  return std::llrint(std::clamp(x, -1e15, 1e15));
}

// Hundredths of a decibel to a linear factor: 0 gives 1, -2000 gives 0.1, -9600 gives about
// 0.000016.
float CentibelGain(double centibels) { return float(std::pow(10.0, centibels / 2000.0)); }

std::filesystem::path FilePath(const std::u16string& file) {
  std::string utf8 = Utf16ToUtf8(file);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool FileExists(const std::u16string& file) {
  std::error_code error;
  return !file.empty() && std::filesystem::is_regular_file(FilePath(file), error);
}

// Empty, unreadable and oversized files all give null, which callers treat as unplayable.
TSoundData ReadWholeFile(const std::u16string& file) {
  std::error_code error;
  uintmax_t size = std::filesystem::file_size(FilePath(file), error);
  if (error || size == 0 || size > kMediaFileLimit) return nullptr;
  std::ifstream in(FilePath(file), std::ios::binary);
  auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(size));
  if (!in.read(reinterpret_cast<char*>(bytes->data()), std::streamsize(size))) return nullptr;
  return bytes;
}

// Null for a negative index, one past the end, or a slot that is free.
RSoundSample* Slot(int slot) {
  if (slot < 0 || slot >= int(layer.samples.size()) || !layer.samples[size_t(slot)].inuse) return nullptr;
  return &layer.samples[size_t(slot)];
}

// Slots that have an audio path (kinds 0-2).
RSoundSample* PathSlot(int slot) {
  RSoundSample* s = Slot(slot);
  // Media slots and slots without a path give null, so every path setter ignores them.
  return s && s->kind != SOUND_KIND_MEDIA && s->path ? s : nullptr;
}

bool IsWorld(const RSoundSample& s) { return s.kind == SOUND_KIND_3D; }

// Volume and pan together set the left and right factors. With pan 2500 and volume 0, left becomes
// 10^-1.25, about 0.056, and right stays 1; pan -2500 lowers right instead.
void ApplyGains(const RSoundSample& s, CSoundVoice& voice) {
  float gain = CentibelGain(s.path->volume);
  float left = gain, right = gain;
  // Pan turns the other side down; 3D instances have no pan.
  if (!IsWorld(s) && s.path->pan > 0) left *= CentibelGain(-s.path->pan);
  if (!IsWorld(s) && s.path->pan < 0) right *= CentibelGain(s.path->pan);
  voice.SetGains(left, right);
}

void Apply3D(const RSoundSample& s, CSoundVoice& voice) {
  if (!IsWorld(s)) return;
  const RSoundPath& p = *s.path;
  // Positions come left-handed (z into the screen); the device is right-handed.
  for (TAudioId v : voice.DeviceVoices()) {
    AudioVoiceSetPosition(v, p.position[0], p.position[1], -p.position[2]);
    AudioVoiceSetVelocity(v, p.velocity[0], p.velocity[1], -p.velocity[2]);
    AudioVoiceSetDistance(v, p.minDistance, p.maxDistance);
    AudioVoiceSetCone(v, p.coneOrientation[0], p.coneOrientation[1], -p.coneOrientation[2], p.coneInside,
                      p.coneOutside, CentibelGain(p.coneOutsideVolume));
  }
}

// Gains first, then routing through the effect chain, then 3D placement, on every device voice of
// the instance.
void ApplyPath(const RSoundSample& s, CSoundVoice& voice) {
  ApplyGains(s, voice);
  for (TAudioId v : voice.DeviceVoices()) s.path->effects->Route(v);
  Apply3D(s, voice);
}

void UpdateFade(RSoundPath& path) {
  if (path.fadeLength <= 0) {
    path.volume = path.volumeTo;
    return;
  }
  double t = (AudioClock() - path.fadeStart) / path.fadeLength;
  path.volume = path.volumeFrom + (path.volumeTo - path.volumeFrom) * std::clamp(t, 0.0, 1.0);
  if (t >= 1) path.fadeLength = 0;
}

// Clearing the list makes SampleIsPlaying report false at once, before the next SoundUpdate.
void StopVoices(RSoundSample& s) {
  for (auto& voice : s.voices) voice->Stop();
  s.voices.clear();
}

// Deleter of the shared clip: the clip is released only when the last segment or voice holding it
// lets go.
void ReleaseClip(RSoundClip* clip) {
  SoundClipRelease(*clip);
  delete clip;
}

// Loads the bytes as the slot's segment. False when no decoder can read them.
bool LoadSegment(RSoundSample& s, const uint8_t* data, size_t size) {
  // The bytes are copied, so the segment does not depend on the caller's buffer.
  auto bytes = std::make_shared<std::vector<uint8_t>>(data, data + size);
  // The probe only proves that some decoder can read the bytes; it is dropped before the clip is
  // decoded.
  std::unique_ptr<CSoundDecoder> probe = SoundDecoderOpen(bytes, AudioRate());
  if (!probe) return false;
  auto segment = std::make_shared<RSoundSegment>();
  segment->data = bytes;
  // MIDI keeps only its bytes, so each of its instances opens its own decoder in NewVoice.
  if (!probe->IsMidi()) {
    probe.reset();
    RSoundClip clip = SoundClipDecode(bytes, IsWorld(s), kClipSeconds);
    // An empty clip leaves the segment with bytes only, and every instance then streams.
    if (!clip.Empty()) segment->clip = std::shared_ptr<RSoundClip>(new RSoundClip(clip), ReleaseClip);
  }
  s.segment = segment;
  return true;
}

// Streamed instances start at the current background tempo; clip instances get no tempo here.
std::unique_ptr<CSoundVoice> NewVoice(const RSoundSample& s, bool loop) {
  if (s.segment->clip) return CSoundVoice::FromClip(*s.segment->clip, IsWorld(s), loop);
  std::unique_ptr<CSoundDecoder> decoder = SoundDecoderOpen(s.segment->data, AudioRate());
  if (!decoder) return nullptr;
  decoder->SetTempo(layer.tempo);
  return CSoundVoice::FromStream(std::move(decoder), IsWorld(s), loop);
}

void PlaySegment(int slot, RSoundSample& s, bool loop) {
  if (!s.segment) return;
  // Background music is the one primary voice: new music replaces it.
  if (s.kind == SOUND_KIND_MUSIC) {
    // The old music slot may be this same slot, so playing music again restarts it instead of
    // layering it.
    if (RSoundSample* music = Slot(layer.musicSlot)) StopVoices(*music);
    layer.musicSlot = slot;
  }
  std::shared_ptr<CSoundVoice> voice = NewVoice(s, loop);
  if (!voice) return;
  // The fade is brought up to date first, so a new instance starts at the level the slot has
  // reached.
  UpdateFade(*s.path);
  ApplyPath(s, *voice);
  voice->Start();
  s.voices.push_back(voice);
}

void PlayMedia(const RSoundSample& s, bool loop) {
  if (s.fname.size() > kMediaNameLimit) {
    ShowMessage("Music file name too long for player.");
    return;
  }
  if (!FileExists(s.fname)) return;
  RMediaPlayer& player = layer.player;
  // The old media voice is stopped before the new file is checked further, so a file that then
  // fails to read or decode leaves the player silent.
  if (player.voice) player.voice->Stop();
  player.voice.reset();
  player.fname = s.fname;
  // Whatever the player cannot open or play simply stays silent.
  TSoundData bytes = ReadWholeFile(s.fname);
  if (!bytes || !AudioIsOpen()) return;
  std::unique_ptr<CSoundDecoder> decoder = SoundDecoderOpen(bytes, AudioRate());
  if (!decoder) return;
  player.voice = CSoundVoice::FromStream(std::move(decoder), false, loop);
  if (!player.voice) return;
  // The media player has no path: unity gains, no pan, volume or effects.
  player.voice->SetGains(1.0f, 1.0f);
  player.voice->Start();
}

// A media slot counts as playing only while the player still holds its file.
bool MediaPlays(const std::u16string& fname) {
  return layer.player.voice && layer.player.fname == fname && layer.player.voice->IsPlaying();
}

}  // namespace

void SoundSetMessageHandler(std::function<void(const std::u16string&)> handler) {
  messageHandler = std::move(handler);
}

// Calling it again first shuts the running layer down. The layer counts as started even without a
// device, while false is returned.
bool SoundInit(TAudioMode mode) {
  if (layer.started) SoundFinish();
  layer = RLayer{};
  layer.started = true;
  bool opened = AudioOpen(mode);
  // Without a device the mix still runs, silently, so every sound behaves
  // as if it were heard.
  if (!opened || AudioIsSilent()) {
    ShowMessage("No sound device detected. Sounds might not play.");
    return false;
  }
  return true;
}

// The same pair of callbacks is registered once, however often it is added.
void SoundAddClient(void (*update)(), void (*finish)()) {
  for (const RClient& c : clients)
    if (c.update == update && c.finish == finish) return;
  clients.push_back({update, finish});
}

// Clients finish first while slots still exist; then slots, the media player and streams are
// stopped before the device closes, and the layer is reset to not started.
void SoundFinish() {
  for (const RClient& c : clients)
    if (c.finish) c.finish();
  SampleFreeAll();
  if (layer.player.voice) layer.player.voice->Stop();
  layer.player = RMediaPlayer{};
  SoundStreamsStop();
  AudioClose();
  layer = RLayer{};
}

bool SoundIsStarted() { return layer.started; }

// The first free slot is reused, otherwise one is appended; the index is taken before appending,
// so it names the new slot. Without an open device, and for any kind other than normal, music or
// 3D, the slot becomes a media slot with no path.
int SampleAllocate(int kind) {
  auto free = std::find_if(layer.samples.begin(), layer.samples.end(), [](const RSoundSample& s) { return !s.inuse; });
  size_t index = size_t(free - layer.samples.begin());
  if (free == layer.samples.end()) layer.samples.emplace_back();
  if (!AudioIsOpen()) kind = SOUND_KIND_MEDIA;
  RSoundSample& s = layer.samples[index];
  s = RSoundSample{};
  s.inuse = true;
  s.kind = kind;
  if (kind == SOUND_KIND_NORMAL || kind == SOUND_KIND_MUSIC || kind == SOUND_KIND_3D)
    s.path = std::make_shared<RSoundPath>();
  else
    s.kind = SOUND_KIND_MEDIA;
  return int(index);
}

int SampleLoadFromMemory(const uint8_t* data, size_t size, int kind) {
  if (!AudioIsOpen()) return -1;
  int slot = SampleAllocate(kind);
  RSoundSample& s = layer.samples[size_t(slot)];
  // Null data or bytes no decoder can read make it a media slot, which is freed at once; the
  // caller then gets -1 and can fall back to a file.
  if (s.kind != SOUND_KIND_MEDIA && (!data || !LoadSegment(s, data, size))) {
    s.segment.reset();
    s.path.reset();
    s.kind = SOUND_KIND_MEDIA;
  }
  if (s.kind == SOUND_KIND_MEDIA) {
    SampleFree(slot);
    return -1;
  }
  return slot;
}

int SampleLoadFromFile(const std::u16string& file, int kind) {
  if (!FileExists(file)) return -1;
  // The slot is a media slot whatever kind is passed.
  int slot = SampleAllocate(SOUND_KIND_MEDIA);
  layer.samples[size_t(slot)].fname = file;
  return slot;
}

void SampleFree(int slot) {
  RSoundSample* s = Slot(slot);
  if (!s) return;
  // SampleStop does nothing once the layer has stopped, so the voices are also stopped directly.
  SampleStop(slot);
  StopVoices(*s);
  if (layer.musicSlot == slot) layer.musicSlot = -1;
  *s = RSoundSample{};
}

void SampleFreeAll() {
  for (int slot = 0; slot < int(layer.samples.size()); ++slot) SampleFree(slot);
  layer.samples.clear();
}

// Nothing plays for a free slot or before SoundInit.
void SamplePlay(int slot, bool loop) {
  RSoundSample* s = Slot(slot);
  if (!s || !layer.started) return;
  if (s->kind == SOUND_KIND_MEDIA)
    PlayMedia(*s, loop);
  else
    PlaySegment(slot, *s, loop);
}

void SampleStop(int slot) {
  RSoundSample* s = Slot(slot);
  if (!s || !layer.started) return;
  // Every instance of a mixer slot stops together.
  if (s->kind != SOUND_KIND_MEDIA) {
    StopVoices(*s);
    return;
  }
  // Another file may own the player by now; then it keeps playing.
  if (layer.player.fname == s->fname && layer.player.voice) {
    layer.player.voice->Stop();
    layer.player.voice.reset();
  }
}

void SampleStopAll() {
  for (int slot = 0; slot < int(layer.samples.size()); ++slot) SampleStop(slot);
}

bool SampleIsPlaying(int slot) {
  RSoundSample* s = Slot(slot);
  if (!s || !layer.started) return false;
  if (s->kind == SOUND_KIND_MEDIA) return MediaPlays(s->fname);
  return std::any_of(s->voices.begin(), s->voices.end(), [](const auto& v) { return v->IsPlaying(); });
}

void SampleSetVolume(int slot, int fadeMs, double volume) {
  RSoundSample* s = PathSlot(slot);
  if (!s) return;
  // Volume 0 to 1 maps to -9600 to 0: 1 gives 0, 0.5 gives -4800, 0 gives -9600; 1.2 gives 1920
  // and is refused.
  long long centibels = RoundEven(volume * 9600) - 9600;
  // The path takes -9600 (silent) to 0 (full); anything else is refused.
  if (centibels < -9600 || centibels > 0) return;
  RSoundPath& path = *s->path;
  // The fade is brought up to date before volumeFrom is taken, so a change during a fade starts
  // from the current level; the second call sets the target at once when fadeMs is zero or less.
  UpdateFade(path);
  path.volumeFrom = path.volume;
  path.volumeTo = double(centibels);
  path.fadeStart = AudioClock();
  path.fadeLength = fadeMs > 0 ? fadeMs / 1000.0 : 0.0;
  UpdateFade(path);
  for (auto& voice : s->voices) ApplyGains(*s, *voice);
}

void SampleSetPan(int slot, double pan) {
  RSoundSample* s = PathSlot(slot);
  if (!s) return;
  // Pan -1 to 1 maps to -10000 to 10000; 0.25 gives 2500, which lowers the left side.
  long long centibels = RoundEven(pan * 10000);
  if (centibels < -10000 || centibels > 10000) return;
  s->path->pan = int(centibels);
  for (auto& voice : s->voices) ApplyGains(*s, *voice);
}

void SampleSetEffects(int slot, int bits) {
  RSoundSample* s = PathSlot(slot);
  if (!s) return;
  // Set replaces the chain with default parameters, so live voices are routed again.
  s->path->effects->Set(bits);
  for (auto& voice : s->voices)
    for (TAudioId v : voice->DeviceVoices()) s->path->effects->Route(v);
}

namespace {
// Parameter changes can move sound between the dry path and the effects.
void Reroute(RSoundSample& s) {
  for (auto& voice : s.voices)
    for (TAudioId v : voice->DeviceVoices()) s.path->effects->Route(v);
}
}  // namespace

void SampleSetChorus(int slot, double wetDryMix, double depth, double feedback, double frequency, double waveform,
                     double delay, double phase) {
  RSoundSample* s = PathSlot(slot);
  // Waveform and phase arrive as reals and are rounded to integers; routing runs only when the
  // chain accepted the change.
  if (s && s->path->effects->SetChorus({wetDryMix, depth, feedback, frequency, int(RoundEven(waveform)), delay,
                                        int(RoundEven(phase))}))
    Reroute(*s);
}

void SampleSetFlanger(int slot, double wetDryMix, double depth, double feedback, double frequency,
                      double waveform, double delay, double phase) {
  RSoundSample* s = PathSlot(slot);
  if (s && s->path->effects->SetFlanger({wetDryMix, depth, feedback, frequency, int(RoundEven(waveform)), delay,
                                         int(RoundEven(phase))}))
    Reroute(*s);
}

void SampleSetCompressor(int slot, double gain, double attack, double release, double threshold, double ratio,
                         double predelay) {
  RSoundSample* s = PathSlot(slot);
  if (s && s->path->effects->SetCompressor({gain, attack, release, threshold, ratio, predelay})) Reroute(*s);
}

void SampleSetEcho(int slot, double wetDryMix, double feedback, double leftDelay, double rightDelay,
                   double panDelay) {
  RSoundSample* s = PathSlot(slot);
  if (s && s->path->effects->SetEcho({wetDryMix, feedback, leftDelay, rightDelay, int(RoundEven(panDelay))}))
    Reroute(*s);
}

void SampleSetGargle(int slot, double rateHz, double waveShape) {
  RSoundSample* s = PathSlot(slot);
  if (s && s->path->effects->SetGargle({int(RoundEven(rateHz)), int(RoundEven(waveShape))})) Reroute(*s);
}

void SampleSetEqualizer(int slot, double centre, double bandwidth, double gain) {
  RSoundSample* s = PathSlot(slot);
  if (s && s->path->effects->SetEqualizer({centre, bandwidth, gain})) Reroute(*s);
}

void SampleSetReverb(int slot, double inGain, double reverbMix, double reverbTime, double highFreqRatio) {
  RSoundSample* s = PathSlot(slot);
  if (s && s->path->effects->SetReverb({inGain, reverbMix, reverbTime, highFreqRatio})) Reroute(*s);
}

namespace {
// Only 3D mixer slots take position, velocity, distance and cone.
RSoundSample* WorldSlot(int slot) {
  RSoundSample* s = PathSlot(slot);
  return s && IsWorld(*s) ? s : nullptr;
}
void Refresh3D(RSoundSample& s) {
  for (auto& voice : s.voices) Apply3D(s, *voice);
}
bool Finite(double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
}  // namespace

void Sample3DSetPosition(int slot, double x, double y, double z) {
  RSoundSample* s = WorldSlot(slot);
  if (!s || !Finite(x, y, z)) return;
  s->path->position[0] = float(x), s->path->position[1] = float(y), s->path->position[2] = float(z);
  Refresh3D(*s);
}

void Sample3DSetVelocity(int slot, double x, double y, double z) {
  RSoundSample* s = WorldSlot(slot);
  if (!s || !Finite(x, y, z)) return;
  s->path->velocity[0] = float(x), s->path->velocity[1] = float(y), s->path->velocity[2] = float(z);
  Refresh3D(*s);
}

void Sample3DSetDistance(int slot, double minimum, double maximum) {
  RSoundSample* s = WorldSlot(slot);
  // The zero stands for a third value so one finiteness check serves two numbers; a negative
  // minimum becomes 0.
  if (!s || !Finite(minimum, maximum, 0)) return;
  s->path->minDistance = float(std::max(minimum, 0.0));
  // A maximum the device would refuse leaves the old one.
  if (maximum > 0) s->path->maxDistance = float(maximum);
  Refresh3D(*s);
}

void Sample3DSetCone(int slot, int insideAngle, int outsideAngle, double x, double y, double z,
                     double outsideVolume) {
  RSoundSample* s = WorldSlot(slot);
  if (!s || !Finite(x, y, z)) return;
  RSoundPath& p = *s->path;
  p.coneOrientation[0] = float(x), p.coneOrientation[1] = float(y), p.coneOrientation[2] = float(z);
  p.coneInside = float(insideAngle);
  p.coneOutside = float(outsideAngle);
  // Outside volume 0 to 1 maps to -10000 to 0: 0.5 gives -5000; values outside the range keep the
  // old setting while the angles and orientation still change.
  long long centibels = RoundEven(outsideVolume * 10000 - 10000);
  if (centibels >= -10000 && centibels <= 0) p.coneOutsideVolume = int(centibels);
  Refresh3D(*s);
}

void SoundSetGlobalVolume(double volume) {
  if (!AudioIsOpen()) return;
  // Volume 0 to 1 maps to -10000 to 1000: 1 gives 1000 and a master gain of 1, 0.5 gives -4500 and
  // a gain of 10^-2.75, about 0.0018.
  layer.globalVolume = int(std::clamp<long long>(RoundEven(volume * 11000 - 10000), -10000, 1000));
  // Full volume (+10 dB on the classic scale) is our unity gain: the scale's
  // headroom would otherwise push ordinary sounds into clipping.
  AudioSetMasterGain(CentibelGain(layer.globalVolume - 1000));
}

void SoundSetBackgroundTempo(double factor) {
  if (!AudioIsOpen() || std::isnan(factor)) return;
  // Clamped to 0.01 through 100 and applied to every live voice of every slot, not only the music;
  // later streamed instances take it in NewVoice.
  layer.tempo = std::clamp(factor, 0.01, 100.0);
  for (RSoundSample& s : layer.samples)
    for (auto& voice : s.voices) voice->SetTempo(layer.tempo);
}

void SoundSetSearchDirectory(const std::u16string& directory) {
  // Sounds here carry everything they need; the directory is only kept.
  if (AudioIsOpen()) layer.searchDirectory = directory;
}

void SoundUpdate() {
  if (!layer.started) return;
  AudioIdle();
  for (RSoundSample& s : layer.samples) {
    if (s.voices.empty()) continue;
    // Read before UpdateFade because the call that ends a fade zeroes fadeLength; reading it
    // afterwards would skip applying the final level.
    bool fading = s.path->fadeLength > 0;
    UpdateFade(*s.path);
    for (auto& voice : s.voices) {
      if (fading) ApplyGains(s, *voice);
      voice->Update();
    }
    // Finished instances are dropped here, so a slot's list holds only voices still playing after
    // each update.
    std::erase_if(s.voices, [](const auto& v) { return !v->IsPlaying(); });
  }
  if (layer.player.voice) layer.player.voice->Update();
  for (const RClient& c : clients)
    if (c.update) c.update();
}

// Counts free slots too, since freed slots stay in the list until SampleFreeAll.
int SampleCount() { return int(layer.samples.size()); }
const RSoundSample* SampleGet(int slot) { return Slot(slot); }
int SoundGlobalVolumeValue() { return layer.globalVolume; }
double SoundBackgroundTempo() { return layer.tempo; }
