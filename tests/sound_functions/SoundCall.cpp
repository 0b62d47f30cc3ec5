/*
 * Helpers shared by the sound tests. Call looks up a registered built-in by name and runs its
 * routine with the given arguments, the way the interpreter does. While it runs, the dialog hook
 * appends every reported message to a file-level list, which TakeMessages hands back and empties.
 * MakeWav and WriteTempFile build tone files in memory and on disk, AddSound puts such bytes into
 * the sound table, and Render drives the loopback mix in chunks with SoundUpdate between them.
 */
#include "runner/Run_Libraries.h"
#include "SoundCall.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/Platform_Audio.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "sound/Sound_Mixer.h"
#include "sound/Sound_Main.h"

namespace {
// Filled by Collect and emptied by TakeMessages. It outlives each test, so fixtures drain it in
// SetUp.
std::vector<std::string> messages;

bool Collect(const std::u16string& message, bool) {
  messages.push_back(Utf16ToUtf8(message));
  return false;
}

// Appends value little-endian in the given number of bytes, dropping higher bytes: Put(out, 16, 2)
// appends 0x10 then 0x00.
void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
// Appends the tag's characters without its terminating zero, so "WAVEfmt " adds exactly eight
// bytes.
void Tag(std::vector<uint8_t>& out, const char* tag) {
  for (; *tag; ++tag) out.push_back(uint8_t(*tag));
}
}  // namespace

// Registration and the dialog hook are set on every call, so it works from any test and in a fresh
// death-test process. An unknown name fails the test and returns a default RValue.
RValue Call(const char* name, const std::vector<RValue>& args) {
  FunctionsRegisterAll();
  ErrorHooks().h_dialog = Collect;
  int index = FunctionFindBuiltin(U16(name));
  EXPECT_GE(index, 0) << name;
  RValue result;
  if (index < 0) return result;
  // The routine takes the arguments as a fixed array of MAX_ARGUMENTS slots with argc giving how
  // many are used.
  RValue slots[MAX_ARGUMENTS];
  int argc = 0;
  for (const RValue& v : args) slots[argc++] = v;
  FunctionTable()[size_t(index)].f_routine(nullptr, nullptr, argc, slots, result);
  return result;
}

std::vector<std::string> TakeMessages() {
  std::vector<std::string> out;
  // Swapping hands back everything collected and leaves the shared list empty for the next check.
  out.swap(messages);
  return out;
}

std::vector<uint8_t> MakeWav(double seconds, int rate) {
  // Frames are truncated from seconds × rate: 0.5 s at 22050 Hz gives 11025 frames and 22050 data
  // bytes.
  uint32_t frames = uint32_t(seconds * rate);
  std::vector<uint8_t> wav;
  wav.reserve(44 + frames * 2);
  Tag(wav, "RIFF");
  // The RIFF size counts what follows this field: "WAVE" (4) + fmt chunk (8 + 16) + data header
  // (8) + data, so 36 + data bytes.
  Put(wav, 36 + frames * 2, 4);
  Tag(wav, "WAVEfmt ");
  Put(wav, 16, 4);
  Put(wav, 1, 2);  // PCM
  Put(wav, 1, 2);  // mono
  Put(wav, uint32_t(rate), 4);
  // Byte rate is rate × 2, and the next two fields give a block of 2 bytes holding 16-bit samples,
  // matching one mono 16-bit sample per frame.
  Put(wav, uint32_t(rate) * 2, 4);
  Put(wav, 2, 2);
  Put(wav, 16, 2);
  Tag(wav, "data");
  Put(wav, frames * 2, 4);
  for (uint32_t i = 0; i < frames; ++i)
    Put(wav, uint32_t(uint16_t(int16_t(12000 * std::sin(2 * M_PI * 440 * i / rate)))), 2);
  return wav;
}

std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  // The process id in the name keeps test processes running at once from writing to the same file.
  std::string path = testing::TempDir() + std::to_string(getpid()) + "_" + name;
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before the path is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// The bytes are copied into the sound's stream, and SoundPrepare then applies the preload flag.
// The index is taken as the last table entry, and it is returned as a double so it can be passed
// straight to Call as an argument.
double AddSound(const std::string& name, int kind, const std::vector<uint8_t>& bytes, bool preload) {
  CSound& sound = SoundTable().Add(Utf8ToUtf16(name));
  sound.s_kind = kind;
  sound.s_extension = u".wav";
  sound.s_sound = CStream(std::vector<uint8_t>(bytes));
  sound.s_preload = preload;
  SoundPrepare(sound);
  return SoundCount() - 1;
}

void Render(double seconds) {
  constexpr int kChunk = 441;
  // Two floats per rendered frame.
  std::vector<float> mix(kChunk * 2);
  // The number of frames is seconds × AudioRate(), rounded up to whole chunks of 441: at 44100 Hz,
  // 0.3 s is 13230 frames, or 30 chunks. Each chunk is preceded by SoundUpdate, as in the main
  // loop.
  for (int done = 0; done < int(seconds * AudioRate()); done += kChunk) {
    SoundUpdate();
    AudioRender(mix.data(), kChunk);
  }
  // One more update after the last chunk lets the layer notice sounds that ended inside it.
  SoundUpdate();
}
