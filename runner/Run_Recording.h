#pragma once
// The recording file of a play session: everything that makes one run of a
// game differ from another (input, the clock values the game read), each
// stamped with the input point it arrived at, and hashes of the world state at
// chosen frames. docs/recording.md describes the bytes.
//
// The file grows in chunks, each written and flushed whole at a frame
// boundary, so what a crashed or killed game leaves behind reads back up to
// its last flushed frame.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr uint16_t RECORDING_VERSION = 2;  // 2 added function results; 1 is still read
constexpr size_t RECORDING_HEADER_SIZE = 24;
// A chunk longer than this is refused as damaged; the writer flushes well before.
constexpr uint32_t RECORDING_CHUNK_LIMIT = 1u << 20;
// The longest string result a recording holds; a longer one is cut (and the
// replay then differs), since a record has to fit in one chunk.
constexpr uint32_t RECORDING_TEXT_LIMIT = 1u << 18;

enum class ERecordTag : uint8_t {
  advance = 0x01,      // a: input points passed since the previous record (>= 1)
  key_down = 0x10,     // a: virtual-key code 0-255
  key_up = 0x11,
  char_typed = 0x12,   // a: UTF-16 unit
  button_down = 0x13,  // a: 1 left, 2 right, 3 middle
  button_up = 0x14,
  wheel = 0x15,        // a: 1 up, 0 down
  mouse = 0x16,        // a, b: desktop cursor position
  close = 0x17,        // the window's close button
  value = 0x20,        // a: outside value kind; v: the value
  result = 0x21,       // a: outside call kind; b: input points the call took; v or text: its result
  state = 0x30,        // a: frame; h: world state hash at its end
  end = 0x7f,          // a: frames played; the run ended normally
};

struct RRecordEvent {
  uint64_t e_point = 0;  // input point (numbered from 1)
  ERecordTag e_tag = ERecordTag::end;
  int64_t e_a = 0, e_b = 0;
  double e_value = 0;
  uint64_t e_hash = 0;
  bool e_string = false;  // a result that is a string, in e_text (UTF-8)
  std::string e_text;
};

struct RRecording {
  int32_t r_gameid = 0;
  uint64_t r_blockhash = 0;
  uint32_t r_interval = 0;  // frames between state hashes
  // Input and values in order of arrival; state hashes and the end mark too.
  std::vector<RRecordEvent> r_events;
  bool r_complete = false;  // the end mark was read
  uint64_t r_frames = 0;    // from the end mark
  size_t r_cutAt = 0;       // when incomplete: the byte where the readable part stops
};

enum class ERecordingRead { ok, foreign, version, damaged };

// Reads a whole file's bytes. On failure `message` says why; a recording cut
// off in the middle of a chunk (a killed run) reads as ok, incomplete.
ERecordingRead RecordingRead(const uint8_t* data, size_t size, RRecording& out, std::string& message);

// 64-bit FNV-1a, the hash of data blocks and of the world state.
uint64_t RecordingHash(const void* data, size_t size, uint64_t hash = 14695981039346656037ull);

class CRecordWriter {
 public:
  CRecordWriter();
  ~CRecordWriter();
  CRecordWriter(const CRecordWriter&) = delete;
  CRecordWriter& operator=(const CRecordWriter&) = delete;

  // Creates the file and writes the header. False (with errno) if it cannot.
  bool Open(const std::string& path, int32_t gameid, uint64_t blockhash, uint32_t interval);
  bool IsOpen() const { return w_file != nullptr; }
  // A new input point; costs nothing in the file until something arrives at it.
  void Point() { ++w_point; }
  uint64_t CurrentPoint() const { return w_point; }
  void Add(ERecordTag tag, int64_t a = 0, int64_t b = 0);
  void AddValue(int kind, double value);
  // A function's result: a real, or a string given as UTF-8 (cut to
  // RECORDING_TEXT_LIMIT bytes). `points`: input points the call took.
  void AddResult(int kind, uint64_t points, bool isString, double value, const std::string& text);
  void AddState(uint64_t frame, uint64_t hash);
  // Writes what the frame added as one chunk and flushes it to the file.
  void Flush();
  // The end mark, then closes the file.
  void Close(uint64_t frames);
  // Closes without an end mark, as a killed run would leave the file.
  void Abandon();

 private:
  void Stamp();
  void Varint(uint64_t v);
  void Fixed64(uint64_t v);
  void Double(double v);
  void FlushWhenFull();

  std::FILE* w_file = nullptr;
  std::vector<uint8_t> w_chunk;  // reserved once; a frame reuses it
  uint64_t w_point = 0, w_written = 0;
};
