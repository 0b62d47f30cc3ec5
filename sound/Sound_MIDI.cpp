// MIDI rendered by FluidSynth with a General MIDI soundfont. Loading a
// soundfont takes a while, so synthesizers are kept in a small pool and
// reused by later MIDI instances.
#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <filesystem>
#include <string>
#include <system_error>

#include "sound/Sound_Decode.h"

namespace {

// FluidSynth is opened on first use, not linked: with its dependencies it
// costs every start of the program several milliseconds, and most games and
// tools never play MIDI.
struct RFluidApi {
  decltype(&::delete_fluid_player) delete_fluid_player;
  decltype(&::delete_fluid_settings) delete_fluid_settings;
  decltype(&::delete_fluid_synth) delete_fluid_synth;
  decltype(&::fluid_player_add_mem) fluid_player_add_mem;
  decltype(&::fluid_player_get_current_tick) fluid_player_get_current_tick;
  decltype(&::fluid_player_get_status) fluid_player_get_status;
  decltype(&::fluid_player_get_total_ticks) fluid_player_get_total_ticks;
  decltype(&::fluid_player_play) fluid_player_play;
  decltype(&::fluid_player_set_tempo) fluid_player_set_tempo;
  decltype(&::fluid_player_stop) fluid_player_stop;
  decltype(&::fluid_set_log_function) fluid_set_log_function;
  decltype(&::fluid_settings_setint) fluid_settings_setint;
  decltype(&::fluid_settings_setnum) fluid_settings_setnum;
  decltype(&::fluid_settings_setstr) fluid_settings_setstr;
  decltype(&::fluid_synth_get_active_voice_count) fluid_synth_get_active_voice_count;
  decltype(&::fluid_synth_sfload) fluid_synth_sfload;
  decltype(&::fluid_synth_system_reset) fluid_synth_system_reset;
  decltype(&::fluid_synth_write_float) fluid_synth_write_float;
  decltype(&::new_fluid_player) new_fluid_player;
  decltype(&::new_fluid_settings) new_fluid_settings;
  decltype(&::new_fluid_synth) new_fluid_synth;
};
RFluidApi g_fluid{};

template <class F>
bool Load(void* lib, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(lib, name));
  return f != nullptr;
}

bool FluidLoad() {
  static const bool loaded = [] {
    void* lib = dlopen(QUILLON_FLUIDSYNTH_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    RFluidApi api{};
    bool all =
      Load(lib, "delete_fluid_player", api.delete_fluid_player) &&
      Load(lib, "delete_fluid_settings", api.delete_fluid_settings) &&
      Load(lib, "delete_fluid_synth", api.delete_fluid_synth) &&
      Load(lib, "fluid_player_add_mem", api.fluid_player_add_mem) &&
      Load(lib, "fluid_player_get_current_tick", api.fluid_player_get_current_tick) &&
      Load(lib, "fluid_player_get_status", api.fluid_player_get_status) &&
      Load(lib, "fluid_player_get_total_ticks", api.fluid_player_get_total_ticks) &&
      Load(lib, "fluid_player_play", api.fluid_player_play) &&
      Load(lib, "fluid_player_set_tempo", api.fluid_player_set_tempo) &&
      Load(lib, "fluid_player_stop", api.fluid_player_stop) &&
      Load(lib, "fluid_set_log_function", api.fluid_set_log_function) &&
      Load(lib, "fluid_settings_setint", api.fluid_settings_setint) &&
      Load(lib, "fluid_settings_setnum", api.fluid_settings_setnum) &&
      Load(lib, "fluid_settings_setstr", api.fluid_settings_setstr) &&
      Load(lib, "fluid_synth_get_active_voice_count", api.fluid_synth_get_active_voice_count) &&
      Load(lib, "fluid_synth_sfload", api.fluid_synth_sfload) &&
      Load(lib, "fluid_synth_system_reset", api.fluid_synth_system_reset) &&
      Load(lib, "fluid_synth_write_float", api.fluid_synth_write_float) &&
      Load(lib, "new_fluid_player", api.new_fluid_player) &&
      Load(lib, "new_fluid_settings", api.new_fluid_settings) &&
      Load(lib, "new_fluid_synth", api.new_fluid_synth) &&
      true;
    if (all) g_fluid = api;
    return all;
  }();
  return loaded;
}

const char* const kSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/soundfonts/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

std::string chosenFont;

// The largest installed General MIDI soundfont sounds best.
std::string FindSoundFont() {
  if (!chosenFont.empty()) return chosenFont;
  std::error_code error;
  uintmax_t best = 0;
  for (const char* path : kSoundFonts) {
    uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > best) {
      best = size;
      chosenFont = path;
    }
  }
  return chosenFont;
}

struct RSynth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  int rate = 0;
};

void DeleteSynth(RSynth& s) {
  if (s.synth) g_fluid.delete_fluid_synth(s.synth);
  if (s.settings) g_fluid.delete_fluid_settings(s.settings);
  s = RSynth{};
}

// Synthesizers with their soundfont loaded, ready for the next MIDI sound.
struct RSynthPool : std::vector<RSynth> {
  ~RSynthPool() {
    for (RSynth& s : *this) DeleteSynth(s);
  }
};
RSynthPool idleSynths;
constexpr size_t kPoolSize = 4;

void QuietLogs() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    g_fluid.fluid_set_log_function(level, nullptr, nullptr);
}

bool TakeSynth(int rate, RSynth& out) {
  if (!FluidLoad()) return false;
  for (size_t i = 0; i < idleSynths.size(); ++i) {
    if (idleSynths[i].rate == rate) {
      out = idleSynths[i];
      idleSynths.erase(idleSynths.begin() + long(i));
      g_fluid.fluid_synth_system_reset(out.synth);
      return true;
    }
  }
  std::string font = FindSoundFont();
  if (font.empty()) return false;
  QuietLogs();
  out.rate = rate;
  out.settings = g_fluid.new_fluid_settings();
  if (!out.settings) return false;
  g_fluid.fluid_settings_setnum(out.settings, "synth.sample-rate", double(rate));
  // The player must follow the samples we render, not the wall clock:
  // the mix may be produced faster (tests) or slower than real time.
  g_fluid.fluid_settings_setstr(out.settings, "player.timing-source", "sample");
  g_fluid.fluid_settings_setint(out.settings, "synth.threadsafe-api", 0);
  // The default gain leaves General MIDI music far below sampled sound.
  g_fluid.fluid_settings_setnum(out.settings, "synth.gain", 0.8);
  // Read the samples of an instrument when a song first selects it, not the
  // whole soundfont up front: a piece uses a handful of its instruments, and
  // a General MIDI font holds megabytes for every one of them.
  g_fluid.fluid_settings_setint(out.settings, "synth.dynamic-sample-loading", 1);
  out.synth = g_fluid.new_fluid_synth(out.settings);
  if (!out.synth || g_fluid.fluid_synth_sfload(out.synth, font.c_str(), 1) == FLUID_FAILED) {
    DeleteSynth(out);
    return false;
  }
  return true;
}

void GiveBackSynth(RSynth& s) {
  if (!s.synth) return;
  if (idleSynths.size() < kPoolSize) {
    g_fluid.fluid_synth_system_reset(s.synth);
    idleSynths.push_back(s);
    s = RSynth{};
  } else {
    DeleteSynth(s);
  }
}

class CMidiDecoder final : public CSoundDecoder {
 public:
  CMidiDecoder(std::vector<uint8_t> midi, int rate) : m_midi(std::move(midi)) {
    d_rate = rate;
    d_channels = 2;
  }
  ~CMidiDecoder() override {
    DropPlayer();
    GiveBackSynth(m_synth);
  }

  bool Open() { return TakeSynth(d_rate, m_synth) && StartPlayer(); }

  size_t Read(float* out, size_t frames) override {
    size_t done = 0;
    while (done < frames && !Finished()) {
      int chunk = int(std::min<size_t>(frames - done, 512));
      g_fluid.fluid_synth_write_float(m_synth.synth, chunk, out + done * 2, 0, 2, out + done * 2, 1, 2);
      if (SongOver()) m_tailFrames += size_t(chunk);
      done += size_t(chunk);
    }
    return done;
  }

  bool Rewind() override {
    DropPlayer();
    g_fluid.fluid_synth_system_reset(m_synth.synth);
    return StartPlayer();
  }

  void SetTempo(double factor) override {
    m_tempo = factor;
    if (m_player) g_fluid.fluid_player_set_tempo(m_player, FLUID_PLAYER_TEMPO_INTERNAL, factor);
  }

  bool IsMidi() const override { return true; }

 private:
  // After the last event, notes ring out until silent, at most two seconds.
  bool Finished() const {
    if (!m_player) return true;
    if (!SongOver()) return false;
    return g_fluid.fluid_synth_get_active_voice_count(m_synth.synth) == 0 || m_tailFrames >= size_t(d_rate) * 2;
  }

  // The player lingers for a while after the last event; the song is over
  // once its last tick has been reached.
  bool SongOver() const {
    if (g_fluid.fluid_player_get_status(m_player) != FLUID_PLAYER_PLAYING) return true;
    int total = g_fluid.fluid_player_get_total_ticks(m_player);
    return total > 0 && g_fluid.fluid_player_get_current_tick(m_player) >= total;
  }

  bool StartPlayer() {
    m_tailFrames = 0;
    m_player = g_fluid.new_fluid_player(m_synth.synth);
    if (!m_player) return false;
    if (g_fluid.fluid_player_add_mem(m_player, m_midi.data(), m_midi.size()) != FLUID_OK ||
        g_fluid.fluid_player_play(m_player) != FLUID_OK) {
      DropPlayer();
      return false;
    }
    g_fluid.fluid_player_set_tempo(m_player, FLUID_PLAYER_TEMPO_INTERNAL, m_tempo);
    return true;
  }

  void DropPlayer() {
    if (!m_player) return;
    g_fluid.fluid_player_stop(m_player);
    g_fluid.delete_fluid_player(m_player);
    m_player = nullptr;
  }

  std::vector<uint8_t> m_midi;
  RSynth m_synth;
  fluid_player_t* m_player = nullptr;
  size_t m_tailFrames = 0;
  double m_tempo = 1.0;
};

}  // namespace

namespace {

uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t LittleEndian32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// The standard MIDI file inside a RIFF MIDI file: its "data" chunk.
std::pair<const uint8_t*, size_t> UnwrapRmid(const uint8_t* bytes, size_t size) {
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0) return {bytes, size};
  size_t at = 12;
  while (at + 8 <= size) {
    size_t length = LittleEndian32(bytes + at + 4);
    if (length > size - at - 8) break;
    if (std::memcmp(bytes + at, "data", 4) == 0) return {bytes + at + 8, length};
    at += 8 + length + (length & 1);
  }
  return {nullptr, 0};
}

}  // namespace

// FluidSynth trusts the chunk structure of the file it is given and can
// spin forever on a broken one, so the structure is checked here: a header
// chunk, then chunks that each fit in the data, until the header's number of
// tracks has been seen. The copy keeps the header and the track chunks only.
std::vector<uint8_t> SoundMidiClean(const uint8_t* bytes, size_t size) {
  auto [data, length] = UnwrapRmid(bytes, size);
  if (!data || length < 14 || std::memcmp(data, "MThd", 4) != 0) return {};
  size_t headerLength = BigEndian32(data + 4);
  if (headerLength < 6 || headerLength > length - 8) return {};
  unsigned tracks = unsigned(data[10]) << 8 | data[11];
  std::vector<uint8_t> clean(data, data + 14);
  clean[7] = 6;  // header fields past the known six are dropped
  clean[4] = clean[5] = clean[6] = 0;
  size_t at = 8 + headerLength;
  for (unsigned seen = 0; seen < tracks;) {
    if (at + 8 > length) return {};
    size_t chunk = BigEndian32(data + at + 4);
    if (chunk > length - at - 8) return {};
    if (std::memcmp(data + at, "MTrk", 4) == 0) {
      clean.insert(clean.end(), data + at, data + at + 8 + chunk);
      ++seen;
    }
    at += 8 + chunk;
  }
  return clean;
}

void SoundMidiSetSoundFont(const char* path) {
  chosenFont = path ? path : "";
  for (RSynth& s : idleSynths) DeleteSynth(s);
  idleSynths.clear();
}

std::unique_ptr<CSoundDecoder> SoundMidiOpen(const TSoundData& data, int outputRate) {
  std::vector<uint8_t> midi = SoundMidiClean(data->data(), data->size());
  if (midi.empty()) return nullptr;
  auto decoder = std::make_unique<CMidiDecoder>(std::move(midi), outputRate);
  if (!decoder->Open()) return nullptr;
  return decoder;
}
