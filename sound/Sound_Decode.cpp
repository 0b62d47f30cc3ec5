/*
 * Decodes sound data held in memory into float frames. Data with a MIDI header goes to
 * SoundMidiOpen. Anything else goes to libsndfile, which reads through virtual I/O callbacks over
 * the shared byte vector. Each decoder has its own cursor over bytes it shares through the
 * pointer. The base Seek is a fallback that rewinds and reads forward.
 */
#include "sound/Sound_Decode.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace {

// A read cursor over the shared bytes, for libsndfile's virtual I/O.
struct RMemoryFile {
  TSoundData data;
  // MemSeek's clamp keeps this within 0 to the data size.
  sf_count_t position = 0;
};

sf_count_t MemLength(void* user) { return sf_count_t(static_cast<RMemoryFile*>(user)->data->size()); }

sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<RMemoryFile*>(user);
  sf_count_t size = sf_count_t(file->data->size());
  // whence selects the base: the cursor, the end or the start. The sum is clamped, so with size
  // 100, SEEK_END plus 10 lands on 100 and a negative result lands on 0.
  sf_count_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? size : 0;
  file->position = std::clamp<sf_count_t>(base + offset, 0, size);
  return file->position;
}

sf_count_t MemRead(void* out, sf_count_t count, void* user) {
  auto* file = static_cast<RMemoryFile*>(user);
  sf_count_t size = sf_count_t(file->data->size());
  // Reads stop at the end: with size 100, position 90 and count 50, only 10 bytes are copied.
  sf_count_t todo = std::clamp<sf_count_t>(count, 0, size - file->position);
  std::memcpy(out, file->data->data() + file->position, size_t(todo));
  file->position += todo;
  return todo;
}

// Writes always report zero bytes, because the file is opened only for reading.
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<RMemoryFile*>(user)->position; }

SF_VIRTUAL_IO memoryIo = {MemLength, MemSeek, MemRead, MemWrite, MemTell};

// Sane limits: anything outside is a damaged header, not a sound.
constexpr int kMaxRate = 384000;
constexpr int kMaxChannels = 64;

class CSndFileDecoder final : public CSoundDecoder {
 public:
  explicit CSndFileDecoder(const TSoundData& data) { f_file.data = data; }
  ~CSndFileDecoder() override {
    if (f_handle) sf_close(f_handle);
  }

  bool Open() {
    SF_INFO info{};
    f_handle = sf_open_virtual(&memoryIo, SFM_READ, &info, &f_file);
    if (!f_handle) return false;
    // Rates and channel counts outside the limits are rejected; the destructor still closes the
    // opened handle.
    if (info.samplerate <= 0 || info.samplerate > kMaxRate || info.channels <= 0 || info.channels > kMaxChannels)
      return false;
    f_sourceChannels = info.channels;
    f_frames = info.frames;
    // Output is at most stereo; for wider sources Read keeps the first two channels.
    d_channels = std::min(info.channels, 2);
    d_rate = info.samplerate;
    // Integer formats are scaled to -1..1, never beyond.
    sf_command(f_handle, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return true;
  }

  size_t Read(float* out, size_t frames) override {
    // Mono and stereo are read straight into out, and a negative count from libsndfile becomes 0.
    if (f_sourceChannels <= 2) return size_t(std::max<sf_count_t>(sf_readf_float(f_handle, out, sf_count_t(frames)), 0));
    // More than two channels: keep the front pair.
    size_t done = 0;
    while (done < frames) {
      // Wide sources are read in chunks of up to 1024 frames into f_wide, so out needs room for
      // only two channels; 6 channels at 1024 frames uses 6144 floats.
      size_t chunk = std::min<size_t>(frames - done, 1024);
      f_wide.resize(chunk * size_t(f_sourceChannels));
      sf_count_t got = sf_readf_float(f_handle, f_wide.data(), sf_count_t(chunk));
      if (got <= 0) break;
      for (sf_count_t i = 0; i < got; ++i) {
        out[(done + size_t(i)) * 2] = f_wide[size_t(i) * size_t(f_sourceChannels)];
        out[(done + size_t(i)) * 2 + 1] = f_wide[size_t(i) * size_t(f_sourceChannels) + 1];
      }
      done += size_t(got);
    }
    return done;
  }

  bool Rewind() override { return sf_seek(f_handle, 0, SEEK_SET) == 0; }
  int64_t Frames() const override { return f_frames; }
  bool Seek(int64_t frame) override {
    // Only frames 0 to f_frames are accepted, where f_frames is the end itself.
    return frame >= 0 && frame <= f_frames && sf_seek(f_handle, sf_count_t(frame), SEEK_SET) >= 0;
  }

 private:
  RMemoryFile f_file;
  SNDFILE* f_handle = nullptr;
  int f_sourceChannels = 0;
  int64_t f_frames = 0;
  std::vector<float> f_wide;
};

}  // namespace

bool CSoundDecoder::Seek(int64_t frame) {
  // The fallback rewinds, then decodes and discards up to 4096 frames at a time; the scratch
  // buffer holds two channels of that. Data ending before the target gives false.
  if (frame < 0 || !Rewind()) return false;
  std::vector<float> scratch(4096 * 2);
  while (frame > 0) {
    size_t want = size_t(std::min<int64_t>(frame, 4096));
    size_t got = Read(scratch.data(), want);
    if (got == 0) return false;
    frame -= int64_t(got);
  }
  return true;
}

bool SoundDataIsMidi(const uint8_t* bytes, size_t size) {
  if (size >= 4 && std::memcmp(bytes, "MThd", 4) == 0) return true;
  // RIFF-wrapped MIDI (RMID).
  return size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "RMID", 4) == 0;
}

std::unique_ptr<CSoundDecoder> SoundDecoderOpen(const TSoundData& data, int outputRate) {
  // Null or empty data gives null without trying any decoder.
  if (!data || data->empty()) return nullptr;
  if (SoundDataIsMidi(data->data(), data->size())) return SoundMidiOpen(data, outputRate);
  auto decoder = std::make_unique<CSndFileDecoder>(data);
  if (!decoder->Open()) return nullptr;
  return decoder;
}
