// Feeds arbitrary bytes to the sound decoders (WAV, OGG, FLAC, MP3, MIDI)
// and reads a bounded amount of what they yield.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/Sound_Decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bytes = std::make_shared<std::vector<uint8_t>>(data, data + size);
  std::unique_ptr<CSoundDecoder> decoder = SoundDecoderOpen(bytes, 22050);
  if (!decoder) return 0;
  std::vector<float> buffer(1024 * size_t(decoder->Channels()));
  // MIDI with hundreds of notes is slow to synthesize: a shorter budget.
  const size_t budget = decoder->IsMidi() ? 20000 : 200000;
  size_t total = 0;
  for (int pass = 0; pass < 2; ++pass) {
    while (total < budget * size_t(pass + 1)) {
      size_t got = decoder->Read(buffer.data(), 1024);
      if (got == 0) break;
      total += got;
    }
    if (!decoder->Rewind()) break;
  }
  return 0;
}
