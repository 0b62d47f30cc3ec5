#include "sound/Sound_Voice.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr size_t kChunkFrames = 4096;
constexpr int kQueuedChunks = 4;
// Four chunks hold about a third of a second; the feeder looks far more often.
constexpr auto kFeedInterval = std::chrono::milliseconds(20);

// Takes one channel (or the mean of both) out of interleaved samples.
void ExtractChannel(const float* interleaved, size_t frames, int channels, int which, std::vector<float>& out) {
  out.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    if (channels == 1)
      out[i] = interleaved[i];
    else if (which < 0)
      out[i] = 0.5f * (interleaved[i * 2] + interleaved[i * 2 + 1]);
    else
      out[i] = interleaved[i * 2 + size_t(which)];
  }
}

}  // namespace

// Keeps every started stream's queue topped up whatever the game thread is
// doing. Its lock guards the streams' decoders and queues, which the game
// thread also touches (start, stop, tempo, update, destruction).
class CStreamFeeder {
 public:
  // Never destroyed: it must outlive every voice, whatever order the
  // program's statics go in.
  static CStreamFeeder& Get() {
    static CStreamFeeder* feeder = new CStreamFeeder;
    return *feeder;
  }
  std::mutex& Mutex() { return f_mutex; }

  // The caller holds Mutex().
  void Add(CSoundVoice* voice) {
    f_voices.push_back(voice);
    if (!f_thread.joinable()) f_thread = std::thread([this] { Run(); });
    f_wake.notify_all();
  }
  void Remove(CSoundVoice* voice) { std::erase(f_voices, voice); }

  void Stop() {
    {
      std::lock_guard lock(f_mutex);
      f_stop = true;
    }
    f_wake.notify_all();
    if (f_thread.joinable()) f_thread.join();
    std::lock_guard lock(f_mutex);
    f_stop = false;
    f_voices.clear();  // the device is about to close under them
  }

 private:
  void Run() {
    std::unique_lock lock(f_mutex);
    while (!f_stop) {
      if (f_voices.empty())
        f_wake.wait(lock, [this] { return f_stop || !f_voices.empty(); });
      else
        f_wake.wait_for(lock, kFeedInterval);
      if (f_stop) break;
      AudioIdle();  // without a device the mix must keep up too
      for (CSoundVoice* voice : f_voices) voice->Feed();
    }
  }

  std::mutex f_mutex;
  std::condition_variable f_wake;
  std::vector<CSoundVoice*> f_voices;
  std::thread f_thread;
  bool f_stop = false;
};

void SoundStreamsStop() { CStreamFeeder::Get().Stop(); }

RSoundClip SoundClipDecode(const TSoundData& data, bool world, double maxSeconds) {
  RSoundClip clip;
  std::unique_ptr<CSoundDecoder> decoder = SoundDecoderOpen(data, AudioRate());
  if (!decoder || decoder->IsMidi()) return clip;
  int channels = decoder->Channels();
  size_t limit = size_t(maxSeconds * decoder->Rate());
  std::vector<float> samples;
  size_t frames = 0;
  while (true) {
    samples.resize((frames + kChunkFrames) * size_t(channels));
    size_t got = decoder->Read(samples.data() + frames * size_t(channels), kChunkFrames);
    frames += got;
    if (frames > limit) return clip;
    if (got < kChunkFrames) break;
  }
  if (frames == 0) return clip;
  std::vector<float> side;
  if (world) {
    ExtractChannel(samples.data(), frames, channels, -1, side);
    clip.mono = AudioBufferCreate(side.data(), frames, decoder->Rate());
    return clip;
  }
  ExtractChannel(samples.data(), frames, channels, 0, side);
  clip.left = AudioBufferCreate(side.data(), frames, decoder->Rate());
  if (channels == 1) {
    clip.right = clip.left;
  } else {
    ExtractChannel(samples.data(), frames, channels, 1, side);
    clip.right = AudioBufferCreate(side.data(), frames, decoder->Rate());
  }
  if (!clip.left || !clip.right) SoundClipRelease(clip);
  return clip;
}

void SoundClipRelease(RSoundClip& clip) {
  if (clip.right != clip.left) AudioBufferDelete(clip.right);
  AudioBufferDelete(clip.left);
  AudioBufferDelete(clip.mono);
  clip = RSoundClip{};
}

CSoundVoice::CSoundVoice(bool world) : v_world(world) {
  if (world) {
    v_voices.push_back(AudioVoiceCreate(TAudioPlacement::World));
  } else {
    v_voices.push_back(AudioVoiceCreate(TAudioPlacement::Left));
    v_voices.push_back(AudioVoiceCreate(TAudioPlacement::Right));
  }
}

CSoundVoice::~CSoundVoice() {
  if (v_fed) {
    std::lock_guard lock(CStreamFeeder::Get().Mutex());
    CStreamFeeder::Get().Remove(this);
  }
  for (TAudioId voice : v_voices) {
    AudioVoiceStop(voice);
    // Buffers queued on a stream belong to this instance alone.
    if (v_decoder && voice) {
      TAudioId done[kQueuedChunks * 2];
      int count = AudioVoiceUnqueue(voice, done, kQueuedChunks * 2);
      for (int i = 0; i < count; ++i) AudioBufferDelete(done[i]);
    }
    AudioVoiceDelete(voice);
  }
}

std::unique_ptr<CSoundVoice> CSoundVoice::FromClip(const RSoundClip& clip, bool world, bool loop) {
  std::unique_ptr<CSoundVoice> voice(new CSoundVoice(world));
  if (std::count(voice->v_voices.begin(), voice->v_voices.end(), 0u) > 0) return nullptr;
  if (world) {
    AudioVoiceSetBuffer(voice->v_voices[0], clip.mono, loop);
  } else {
    AudioVoiceSetBuffer(voice->v_voices[0], clip.left, loop);
    AudioVoiceSetBuffer(voice->v_voices[1], clip.right, loop);
  }
  voice->v_loop = loop;
  voice->v_exhausted = true;
  return voice;
}

std::unique_ptr<CSoundVoice> CSoundVoice::FromStream(std::unique_ptr<CSoundDecoder> decoder, bool world,
                                                     bool loop) {
  std::unique_ptr<CSoundVoice> voice(new CSoundVoice(world));
  if (std::count(voice->v_voices.begin(), voice->v_voices.end(), 0u) > 0) return nullptr;
  voice->v_decoder = std::move(decoder);
  voice->v_loop = loop;
  voice->Fill();
  return voice;
}

void CSoundVoice::Start() {
  if (!v_decoder) {
    AudioVoicesPlay(v_voices.data(), int(v_voices.size()));
    return;
  }
  CStreamFeeder& feeder = CStreamFeeder::Get();
  std::lock_guard lock(feeder.Mutex());
  AudioVoicesPlay(v_voices.data(), int(v_voices.size()));
  // A loopback mix advances only when its owner renders, and the owner
  // updates between renders: a thread would only make it less repeatable.
  if (!v_fed && !AudioIsLoopback()) {
    feeder.Add(this);
    v_fed = true;
  }
}

void CSoundVoice::QueueChunk(size_t frames) {
  int channels = v_decoder->Channels();
  if (v_world) {
    ExtractChannel(v_chunk.data(), frames, channels, -1, v_side);
    AudioVoiceQueue(v_voices[0], AudioBufferCreate(v_side.data(), frames, v_decoder->Rate()));
    return;
  }
  for (int side = 0; side < 2; ++side) {
    ExtractChannel(v_chunk.data(), frames, channels, side, v_side);
    AudioVoiceQueue(v_voices[size_t(side)], AudioBufferCreate(v_side.data(), frames, v_decoder->Rate()));
  }
}

// Tops the queues up to kQueuedChunks; returns whether anything was queued.
bool CSoundVoice::Fill() {
  bool queued = false;
  int channels = v_decoder->Channels();
  v_chunk.resize(kChunkFrames * size_t(channels));
  while (!v_exhausted && AudioVoiceQueued(v_voices[0]) < kQueuedChunks) {
    size_t got = v_decoder->Read(v_chunk.data(), kChunkFrames);
    if (got < kChunkFrames && v_loop) {
      // Wrap around to the start; a sound that yields nothing at all
      // after a rewind has ended for good.
      if (!v_decoder->Rewind()) {
        v_exhausted = true;
      } else {
        size_t more = v_decoder->Read(v_chunk.data() + got * size_t(channels), kChunkFrames - got);
        if (more == 0 && got == 0) v_exhausted = true;
        got += more;
      }
    } else if (got < kChunkFrames) {
      v_exhausted = true;
    }
    if (got == 0) break;
    QueueChunk(got);
    queued = true;
  }
  return queued;
}

void CSoundVoice::Update() {
  if (!v_decoder) return;
  std::lock_guard lock(CStreamFeeder::Get().Mutex());
  Feed();
}

void CSoundVoice::Feed() {
  if (v_stopped) return;
  for (TAudioId voice : v_voices) {
    TAudioId done[kQueuedChunks * 2];
    int count = AudioVoiceUnqueue(voice, done, kQueuedChunks * 2);
    for (int i = 0; i < count; ++i) AudioBufferDelete(done[i]);
  }
  bool queued = Fill();
  // The queue ran dry before we came back: pick up where it stopped.
  if (queued && !AudioVoiceIsPlaying(v_voices[0])) AudioVoicesPlay(v_voices.data(), int(v_voices.size()));
}

bool CSoundVoice::IsPlaying() const {
  std::unique_lock<std::mutex> lock;
  if (v_decoder) lock = std::unique_lock(CStreamFeeder::Get().Mutex());
  if (v_stopped) return false;
  for (TAudioId voice : v_voices)
    if (AudioVoiceIsPlaying(voice)) return true;
  return !v_exhausted;  // a stream that underran still has more to play
}

void CSoundVoice::Stop() {
  std::unique_lock<std::mutex> lock;
  if (v_decoder) lock = std::unique_lock(CStreamFeeder::Get().Mutex());
  v_stopped = true;
  for (TAudioId voice : v_voices) AudioVoiceStop(voice);
}

void CSoundVoice::SetGains(float left, float right) {
  AudioVoiceSetGain(v_voices[0], left);
  if (v_voices.size() > 1) AudioVoiceSetGain(v_voices[1], right);
}

void CSoundVoice::SetTempo(double factor) {
  if (!v_decoder) return;
  std::lock_guard lock(CStreamFeeder::Get().Mutex());
  v_decoder->SetTempo(factor);
}
