#pragma once
// One playing instance of a sound. A stereo instance is a pair of device
// voices placed hard left and hard right, so pan can give each side its own
// gain; a 3D instance is one mono voice placed in the world.
//
// Short sampled sounds play from buffers decoded once (RSoundClip) and shared
// by every instance; long sounds and MIDI stream from a decoder of their own.
// Started streams are kept fed by a thread of the sound layer, so music goes
// on while the game thread is busy (a long sleep, a dialog, a room loading).
// Only a loopback mix, whose clock the owner drives, is fed by Update alone.
#include <memory>
#include <vector>

#include "platform/Platform_Audio.h"
#include "sound/Sound_Decode.h"

struct RSoundClip {
  TAudioId left = 0;   // for a mono sound left and right are the same buffer
  TAudioId right = 0;
  TAudioId mono = 0;   // downmix for 3D sounds
  bool Empty() const { return !left && !mono; }
};

// Decodes a whole sampled sound into buffers. Empty when the sound is longer
// than maxSeconds (it should stream) or cannot be decoded.
RSoundClip SoundClipDecode(const TSoundData& data, bool world, double maxSeconds);
void SoundClipRelease(RSoundClip& clip);

class CSoundVoice {
 public:
  // Null when the device has no voice left.
  static std::unique_ptr<CSoundVoice> FromClip(const RSoundClip& clip, bool world, bool loop);
  static std::unique_ptr<CSoundVoice> FromStream(std::unique_ptr<CSoundDecoder> decoder, bool world, bool loop);
  ~CSoundVoice();

  // Starts the device voices; call after gains, sends and 3D settings.
  void Start();
  // Keeps a stream fed; restarts it after an underrun. Safe beside the feeder.
  void Update();
  bool IsPlaying() const;
  void Stop();
  void SetGains(float left, float right);
  void SetTempo(double factor);
  const std::vector<TAudioId>& DeviceVoices() const { return v_voices; }

 private:
  friend class CStreamFeeder;
  explicit CSoundVoice(bool world);
  bool Fill();
  void Feed();  // Update's work; the caller holds the stream lock
  void QueueChunk(size_t frames);

  std::vector<TAudioId> v_voices;
  std::unique_ptr<CSoundDecoder> v_decoder;
  std::vector<float> v_chunk;
  std::vector<float> v_side;
  bool v_world = false;
  bool v_loop = false;
  bool v_exhausted = false;  // the decoder has nothing more to give
  bool v_stopped = false;
  bool v_fed = false;  // registered with the feeder thread
};

// Ends the feeder thread; the sound layer calls it before closing the device.
void SoundStreamsStop();
