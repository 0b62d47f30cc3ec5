#include "sound/Support_Media.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "data/Data_Text.h"
#include "platform/Platform_Audio.h"
#include "platform/Platform_Path.h"
#include "sound/Sound_Decode.h"
#include "sound/Sound_Mixer.h"
#include "sound/Sound_Voice.h"

namespace {

// Nothing a game plays comes near this; a bigger file is refused.
constexpr uintmax_t kFileLimit = uintmax_t(1) << 29;
// A file whose length is only known by decoding it is measured up to this.
constexpr double kLongestMeasured = 20 * 60.0;
// Device types that name hardware rather than a file; none is here.
const char* const kHardware[] = {"cdaudio", "videodisc", "vcr", "scanner", "overlay", "dat", "digitalvideo", "new"};

enum class EMode { Stopped, Playing, Paused };

struct RMciDevice {
  int id = 0;
  std::u16string name;  // alias, or the file as written
  std::u16string file;
  TSoundData bytes;
  double lengthMs = -1;  // -1 until known
  EMode mode = EMode::Stopped;
  double positionMs = 0;  // while not playing
  double fromMs = 0, toMs = -1;  // the range being played; -1 is the end
  double startClock = 0;
  bool repeat = false;
  float volume = 1.0f;
  std::unique_ptr<CSoundVoice> voice;
};

std::vector<std::unique_ptr<RMciDevice>> devices;
int nextId = 1;

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return text;
}

// Words separated by blanks; double quotes keep a name with blanks together.
std::vector<std::u16string> Words(const std::u16string& text) {
  std::vector<std::u16string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n') {
      ++i;
      continue;
    }
    std::u16string word;
    if (text[i] == u'"') {
      size_t end = text.find(u'"', i + 1);
      if (end == std::u16string::npos) end = text.size();
      word = text.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < text.size() && text[i] != u' ' && text[i] != u'\t' && text[i] != u'\r' && text[i] != u'\n')
        word += text[i++];
    }
    words.push_back(word);
  }
  return words;
}

// Games name files the Windows way; this is the file they mean here.
std::filesystem::path FilePath(const std::u16string& file) {
  std::string utf8 = PathFromGame(file);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The whole file, read as data only; null when it is no readable regular file.
TSoundData ReadFile(const std::u16string& file) {
  std::error_code error;
  std::filesystem::path path = FilePath(file);
  if (file.empty() || !std::filesystem::is_regular_file(path, error)) return nullptr;
  uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size == 0 || size > kFileLimit) return nullptr;
  auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(size));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes->data()), std::streamsize(size))) return nullptr;
  return bytes;
}

int OutputRate() { return AudioIsOpen() ? AudioRate() : 44100; }

std::unique_ptr<CSoundDecoder> Decoder(const RMciDevice& d) { return SoundDecoderOpen(d.bytes, OutputRate()); }

double LengthMs(RMciDevice& d) {
  if (d.lengthMs >= 0) return d.lengthMs;
  std::unique_ptr<CSoundDecoder> decoder = Decoder(d);
  if (!decoder) return d.lengthMs = 0;
  int64_t frames = decoder->Frames();
  if (frames < 0) {
    // Sequenced music tells its length only by being played through.
    std::vector<float> scratch(8192 * 2);
    frames = 0;
    int64_t limit = int64_t(kLongestMeasured * decoder->Rate());
    while (frames < limit) {
      size_t got = decoder->Read(scratch.data(), 8192);
      if (got == 0) break;
      frames += int64_t(got);
    }
  }
  return d.lengthMs = std::floor(double(frames) * 1000.0 / decoder->Rate());
}

double EndMs(RMciDevice& d) {
  double length = LengthMs(d);
  return d.toMs >= 0 ? std::min(d.toMs, length) : length;
}

double PositionMs(RMciDevice& d) {
  if (d.mode != EMode::Playing) return d.positionMs;
  return std::min(d.fromMs + (AudioClock() - d.startClock) * 1000.0, EndMs(d));
}

void Silence(RMciDevice& d) {
  if (d.voice) d.voice->Stop();
  d.voice.reset();
}

// Starts the sound at a position; without an output the device just stays
// stopped there.
void StartAt(RMciDevice& d, double ms) {
  Silence(d);
  d.mode = EMode::Stopped;
  d.positionMs = ms;
  if (!AudioIsOpen()) return;
  std::unique_ptr<CSoundDecoder> decoder = Decoder(d);
  if (!decoder || !decoder->Seek(int64_t(ms / 1000.0 * decoder->Rate()))) return;
  d.voice = CSoundVoice::FromStream(std::move(decoder), false, false);
  if (!d.voice) return;
  d.voice->SetGains(d.volume, d.volume);
  d.voice->Start();
  d.mode = EMode::Playing;
  d.fromMs = ms;
  d.startClock = AudioClock();
}

// Ends a play that reached its end, or starts it over when it repeats.
void Refresh(RMciDevice& d) {
  if (d.mode != EMode::Playing) return;
  if (d.voice) d.voice->Update();
  double end = EndMs(d);
  bool ended = !d.voice || !d.voice->IsPlaying() || PositionMs(d) >= end;
  if (!ended) return;
  if (d.repeat && end > d.fromMs) {
    double from = d.fromMs;
    StartAt(d, from);
    return;
  }
  Silence(d);
  d.mode = EMode::Stopped;
  d.positionMs = end;
}

void UpdateAll() {
  for (auto& d : devices) Refresh(*d);
}

RMciDevice* Find(const std::u16string& name) {
  std::u16string key = Lower(name);
  for (auto& d : devices)
    if (Lower(d->name) == key) return d.get();
  return nullptr;
}

std::u16string Number(double ms) { return Utf8ToUtf16(std::to_string(int64_t(std::max(ms, 0.0)))); }

// A position word of play, seek: a number of milliseconds.
bool ParseMs(const std::u16string& word, double& ms) {
  if (word.empty() || word.size() > 12) return false;
  int64_t value = 0;
  for (char16_t c : word) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  ms = double(value);
  return true;
}

// ---- the commands; words[0] is the verb, words[1] the device ----
using TWords = std::vector<std::u16string>;

bool Open(const TWords& w, std::u16string& reply) {
  std::u16string element = w[1], alias;
  for (size_t i = 2; i < w.size(); ++i) {
    std::u16string word = Lower(w[i]);
    if ((word == u"alias" || word == u"type") && i + 1 < w.size()) {
      if (word == u"alias") alias = w[i + 1];
      ++i;
    } else if (word != u"wait" && word != u"notify" && word != u"shareable") {
      return false;
    }
  }
  // "waveaudio!file.wav" names the device type before the file.
  size_t bang = element.find(u'!');
  if (bang != std::u16string::npos) element = element.substr(bang + 1);
  for (const char* hardware : kHardware)
    if (Lower(element) == U16(hardware)) return false;
  std::u16string name = alias.empty() ? w[1] : alias;
  if (Lower(name) == u"all" || Find(name)) return false;
  auto d = std::make_unique<RMciDevice>();
  d->bytes = ReadFile(element);
  if (!d->bytes || !Decoder(*d)) return false;
  d->id = nextId++;
  d->name = name;
  d->file = element;
  reply = Number(d->id);
  devices.push_back(std::move(d));
  SoundAddClient(UpdateAll, MediaCloseAll);
  return true;
}

bool Close(const TWords& w) {
  std::u16string key = Lower(w[1]);
  auto end = std::remove_if(devices.begin(), devices.end(), [&](const auto& d) {
    bool match = key == u"all" || Lower(d->name) == key;
    if (match) Silence(*d);
    return match;
  });
  bool any = end != devices.end();
  devices.erase(end, devices.end());
  return any || key == u"all";
}

bool Play(RMciDevice& d, const TWords& w) {
  double from = -1, to = -1;
  bool repeat = false;
  for (size_t i = 2; i < w.size(); ++i) {
    std::u16string word = Lower(w[i]);
    if (word == u"from" && i + 1 < w.size()) {
      if (!ParseMs(w[++i], from)) return false;
    } else if (word == u"to" && i + 1 < w.size()) {
      if (!ParseMs(w[++i], to)) return false;
    } else if (word == u"repeat") {
      repeat = true;
    } else if (word != u"wait" && word != u"notify" && word != u"fullscreen" && word != u"window") {
      // "wait" would hold the game until the end; the game goes on instead.
      return false;
    }
  }
  Refresh(d);
  double length = LengthMs(d);
  if (from > length || to > length) return false;
  // Without "from", playing resumes where the device stands (the start once
  // it has reached the end).
  if (from < 0) from = PositionMs(d) >= length ? 0 : PositionMs(d);
  d.toMs = to;
  d.repeat = repeat;
  StartAt(d, from);
  return true;
}

bool Seek(RMciDevice& d, const TWords& w) {
  if (w.size() < 3) return false;
  std::u16string where = Lower(w[2]);
  double ms = 0;
  if (where == u"to" && w.size() >= 4) {
    std::u16string target = Lower(w[3]);
    if (target == u"start") ms = 0;
    else if (target == u"end") ms = LengthMs(d);
    else if (!ParseMs(target, ms) || ms > LengthMs(d)) return false;
  } else {
    return false;
  }
  Silence(d);
  d.mode = EMode::Stopped;
  d.positionMs = ms;
  return true;
}

// The words after the device, lower case, without "wait", one blank apart.
std::u16string Rest(const TWords& w) {
  std::u16string rest;
  for (size_t i = 2; i < w.size(); ++i) {
    std::u16string word = Lower(w[i]);
    if (word == u"wait") continue;
    if (!rest.empty()) rest.push_back(u' ');
    rest.append(word);
  }
  return rest;
}

bool Status(RMciDevice& d, const TWords& w, std::u16string& reply) {
  Refresh(d);
  std::u16string item = Rest(w);
  if (item == u"mode") {
    reply = d.mode == EMode::Playing ? u"playing" : d.mode == EMode::Paused ? u"paused" : u"stopped";
  } else if (item == u"length") {
    reply = Number(LengthMs(d));
  } else if (item == u"position") {
    reply = Number(PositionMs(d));
  } else if (item == u"start position") {
    reply = u"0";
  } else if (item == u"ready" || item == u"media present") {
    reply = u"true";
  } else if (item == u"time format") {
    reply = u"milliseconds";
  } else if (item == u"number of tracks" || item == u"current track") {
    reply = u"1";
  } else if (item == u"volume") {
    reply = Number(std::round(d.volume * 1000));
  } else {
    return false;
  }
  return true;
}

bool Set(RMciDevice& d, const TWords& w) {
  std::u16string rest = Rest(w);
  // Files are timed in milliseconds only.
  if (rest == u"time format milliseconds" || rest == u"time format ms") return true;
  (void)d;
  return false;
}

bool SetAudio(RMciDevice& d, const TWords& w) {
  // setaudio <device> volume to <0..1000>
  double level = 0;
  if (w.size() < 5 || Lower(w[2]) != u"volume" || Lower(w[3]) != u"to" || !ParseMs(w[4], level) || level > 1000)
    return false;
  d.volume = float(level / 1000.0);
  if (d.voice) d.voice->SetGains(d.volume, d.volume);
  return true;
}

bool Dispatch(const TWords& w, std::u16string& reply) {
  if (w.size() < 2) return false;
  std::u16string verb = Lower(w[0]);
  if (verb == u"open") return Open(w, reply);
  if (verb == u"close") return Close(w);
  RMciDevice* d = Find(w[1]);
  if (!d) return false;
  if (verb == u"play") return Play(*d, w);
  if (verb == u"status") return Status(*d, w, reply);
  if (verb == u"seek") return Seek(*d, w);
  if (verb == u"set") return Set(*d, w);
  if (verb == u"setaudio") return SetAudio(*d, w);
  if (verb == u"info" && w.size() == 3 && Lower(w[2]) == u"file") {
    reply = d->file;
    return true;
  }
  Refresh(*d);
  if (verb == u"stop") {
    d->positionMs = PositionMs(*d);
    Silence(*d);
    d->mode = EMode::Stopped;
    return true;
  }
  if (verb == u"pause") {
    if (d->mode == EMode::Playing) {
      d->positionMs = PositionMs(*d);
      Silence(*d);
      d->mode = EMode::Paused;
    }
    return true;
  }
  if (verb == u"resume") {
    if (d->mode == EMode::Paused) StartAt(*d, d->positionMs);
    return true;
  }
  return false;
}

}  // namespace

bool MediaSendString(const std::u16string& command, std::u16string& reply) {
  reply.clear();
  bool ok = Dispatch(Words(command), reply);
  if (!ok) reply.clear();
  return ok;
}

std::u16string MediaCommand(const std::u16string& command) {
  std::u16string reply;
  MediaSendString(command, reply);
  // The reply goes through a buffer of 255 characters.
  if (reply.size() > 255) reply.resize(255);
  return reply;
}

void MediaCloseAll() {
  for (auto& d : devices) Silence(*d);
  devices.clear();
}
