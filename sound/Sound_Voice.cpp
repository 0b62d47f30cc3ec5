#include "sound/Sound_Voice.h"

#include <algorithm>

namespace {

constexpr size_t kChunkFrames = 4096;
constexpr int kQueuedChunks = 4;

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

void CSoundVoice::Start() { AudioVoicesPlay(v_voices.data(), int(v_voices.size())); }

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
  if (!v_decoder || v_stopped) return;
  for (TAudioId voice : v_voices) {
    TAudioId done[kQueuedChunks * 2];
    int count = AudioVoiceUnqueue(voice, done, kQueuedChunks * 2);
    for (int i = 0; i < count; ++i) AudioBufferDelete(done[i]);
  }
  bool queued = Fill();
  // The queue ran dry before we came back: pick up where it stopped.
  if (queued && !AudioVoiceIsPlaying(v_voices[0])) Start();
}

bool CSoundVoice::IsPlaying() const {
  if (v_stopped) return false;
  for (TAudioId voice : v_voices)
    if (AudioVoiceIsPlaying(voice)) return true;
  return !v_exhausted;  // a stream that underran still has more to play
}

void CSoundVoice::Stop() {
  v_stopped = true;
  for (TAudioId voice : v_voices) AudioVoiceStop(voice);
}

void CSoundVoice::SetGains(float left, float right) {
  AudioVoiceSetGain(v_voices[0], left);
  if (v_voices.size() > 1) AudioVoiceSetGain(v_voices[1], right);
}

void CSoundVoice::SetTempo(double factor) {
  if (v_decoder) v_decoder->SetTempo(factor);
}
