#pragma once
// Decoders that turn the bytes of a sound file into float samples: WAV (PCM
// and ADPCM), OGG, FLAC and MP3 through libsndfile, MIDI through FluidSynth.
// They read from memory, so one loaded sound can feed several decoders at
// once (one per playing instance).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using TSoundData = std::shared_ptr<const std::vector<uint8_t>>;

class CSoundDecoder {
 public:
  virtual ~CSoundDecoder() = default;
  int Channels() const { return d_channels; }  // 1 or 2
  int Rate() const { return d_rate; }
  // Reads up to frames frames of interleaved samples; fewer at the end.
  virtual size_t Read(float* out, size_t frames) = 0;
  // Back to the start; false if the data cannot be read again.
  virtual bool Rewind() = 0;
  // Playback speed of sequenced music (1 is normal); sampled sound ignores it.
  virtual void SetTempo(double factor) {}
  virtual bool IsMidi() const { return false; }
  // Length in frames, or -1 when the format does not tell it up front.
  virtual int64_t Frames() const { return -1; }
  // Moves to a frame from the start; false when it lies beyond the end.
  virtual bool Seek(int64_t frame);

 protected:
  int d_channels = 2;
  int d_rate = 44100;
};

// Picks the decoder by the contents. Null when nothing can read the data.
// MIDI is rendered at outputRate.
std::unique_ptr<CSoundDecoder> SoundDecoderOpen(const TSoundData& data, int outputRate);

bool SoundDataIsMidi(const uint8_t* bytes, size_t size);

// MIDI decoder (Sound_MIDI.cpp); null without a usable soundfont.
std::unique_ptr<CSoundDecoder> SoundMidiOpen(const TSoundData& data, int outputRate);
// A standard MIDI file with only its header and track chunks (unwrapped from
// RIFF), or nothing when its chunk structure is broken.
std::vector<uint8_t> SoundMidiClean(const uint8_t* bytes, size_t size);
// The soundfont used for MIDI: the largest General MIDI soundfont installed.
void SoundMidiSetSoundFont(const char* path);
