// Feeds arbitrary bytes to the recording reader. A file is refused with a
// message or read; what was read stays within the bounds the reader promises.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runner/Run_Recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RRecording rec;
  std::string message;
  ERecordingRead result = RecordingRead(data, size, rec, message);
  if (result != ERecordingRead::ok) {
    if (message.empty()) __builtin_trap();
    return 0;
  }
  uint64_t point = 0;
  for (const RRecordEvent& e : rec.r_events) {
    if (e.e_point < point) __builtin_trap();
    point = e.e_point;
    if (e.e_tag == ERecordTag::key_down && (e.e_a < 0 || e.e_a > 255)) __builtin_trap();
    if (e.e_tag == ERecordTag::result && (e.e_b < 0 || e.e_text.size() > RECORDING_TEXT_LIMIT)) __builtin_trap();
  }
  if (!rec.r_complete && rec.r_cutAt > size) __builtin_trap();
  return 0;
}
