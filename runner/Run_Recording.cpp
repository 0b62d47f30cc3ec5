/*
 * Writes and reads the recording file: a header with the magic, format version, game id, block
 * hash and state interval, then chunks, each an 8-byte head holding the payload length and the low
 * 32 bits of RecordingHash of the payload, followed by tagged records. CRecordWriter builds a
 * chunk in w_chunk, putting an advance record before the first record of a new input point, and
 * Flush writes and flushes it; Close adds the end mark, Abandon leaves it out. RecordingRead
 * checks the header, then verifies each chunk and parses it with ReadRecords, carrying the input
 * point and the last state frame from chunk to chunk. A trailing chunk that runs past the end of
 * the data ends reading as a cut-off recording rather than an error.
 */
#include "runner/Run_Recording.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/Data_Bytes.h"
#include "script/Code_Outside.h"

namespace {

constexpr char kMagic[4] = {'Q', 'R', 'E', 'C'};
// Points and frames stay below 2^62, so adding an advance to the point can never overflow.
constexpr uint64_t kPointLimit = uint64_t(1) << 62;
// The same bound RecordPump applies before it logs a position.
constexpr int64_t kCursorLimit = 1000000;

// All fixed-width fields are little-endian.
void Put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
void Put64(uint8_t* p, uint64_t v) { for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i)); }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Small signed values get small codes: 0 to 0, -1 to 1, 1 to 2, -2 to 3.
uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Reads the records of one chunk's payload; false at the first thing that cannot be.
class CChunkReader {
 public:
  CChunkReader(const uint8_t* p, size_t n) : c_p(p), c_end(p + n) {}
  bool AtEnd() const { return c_p == c_end; }
  bool Byte(uint8_t& b) {
    if (c_p == c_end) return false;
    b = *c_p++;
    return true;
  }
  // Seven bits per byte, lowest first, high bit meaning more follow: 300 is 0xAC 0x02.
  bool Varint(uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b;
      if (!Byte(b)) return false;
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      // The tenth byte, at shift 63, has room for one bit only, so only 0 or 1 is accepted there.
      if (!(b & 0x80)) return shift < 63 || b <= 1;
    }
    return false;
  }
  bool Bytes(uint64_t n, std::string& out) {
    if (static_cast<uint64_t>(c_end - c_p) < n) return false;
    out.assign(reinterpret_cast<const char*>(c_p), n);
    c_p += n;
    return true;
  }
  bool Fixed64(uint64_t& v) {
    if (c_end - c_p < 8) return false;
    v = LittleEndian64(c_p);
    c_p += 8;
    return true;
  }

 private:
  const uint8_t* c_p;
  const uint8_t* c_end;
};

// Seeds and milliseconds must be whole numbers from 0 below 2^32; the date only finite and under
// 1e13 in size.
bool ValueFits(int kind, double v) {
  if (!std::isfinite(v)) return false;
  switch (static_cast<EOutside>(kind)) {
    case EOutside::seed:
    case EOutside::milliseconds: return v >= 0 && v < 4294967296.0 && v == std::floor(v);
    case EOutside::local_time: return std::fabs(v) < 1e13;
  }
  return false;
}

// One chunk's records into `out`; false when any of them is malformed.
bool ReadRecords(CChunkReader& in, RRecording& out, uint64_t& point, uint64_t& lastFrame) {
  while (!in.AtEnd()) {
    // A record after the end mark, in this chunk or a later one, makes the file damaged.
    if (out.r_complete) return false;  // nothing follows the end mark
    uint8_t tag;
    uint64_t a = 0, b = 0;
    // Cannot fail, as the loop only runs while bytes remain.
    in.Byte(tag);
    RRecordEvent e;
    e.e_tag = static_cast<ERecordTag>(tag);
    switch (e.e_tag) {
      case ERecordTag::advance:
        // The writer never writes a zero advance, so one marks damage, as does a sum that would
        // reach kPointLimit.
        if (!in.Varint(a) || a == 0 || a >= kPointLimit - point) return false;
        point += a;
        continue;
      case ERecordTag::key_down:
      case ERecordTag::key_up:
        if (!in.Varint(a) || a > 255) return false;
        break;
      case ERecordTag::char_typed:
        if (!in.Varint(a) || a > 0xffff) return false;
        break;
      case ERecordTag::button_down:
      case ERecordTag::button_up:
        if (!in.Varint(a) || a < 1 || a > 3) return false;
        break;
      case ERecordTag::wheel:
        if (!in.Varint(a) || a > 1) return false;
        break;
      // Mouse records keep both signed coordinates and skip the shared a assignment below.
      case ERecordTag::mouse: {
        if (!in.Varint(a) || !in.Varint(b)) return false;
        int64_t x = UnZigZag(a), y = UnZigZag(b);
        if (x < -kCursorLimit || x > kCursorLimit || y < -kCursorLimit || y > kCursorLimit) return false;
        e.e_a = x;
        e.e_b = y;
        e.e_point = point;
        out.r_events.push_back(e);
        continue;
      }
      case ERecordTag::close:
        break;
      case ERecordTag::value: {
        uint64_t bits;
        if (!in.Varint(a) || a < 1 || a > OUTSIDE_KIND_LAST || !in.Fixed64(bits)) return false;
        std::memcpy(&e.e_value, &bits, sizeof bits);
        if (!ValueFits(static_cast<int>(a), e.e_value)) return false;
        break;
      }
      case ERecordTag::result: {
        uint8_t type;
        // Type 0 is a number in 8 bytes; 1 is text with its length; anything else is damage.
        if (!in.Varint(a) || a < 1 || a > OUTSIDE_CALL_LAST || !in.Varint(b) || b >= kPointLimit || !in.Byte(type))
          return false;
        e.e_b = static_cast<int64_t>(b);
        if (type == 0) {
          uint64_t bits;
          if (!in.Fixed64(bits)) return false;
          std::memcpy(&e.e_value, &bits, sizeof bits);
        } else if (type == 1) {
          uint64_t n;
          if (!in.Varint(n) || n > RECORDING_TEXT_LIMIT || !in.Bytes(n, e.e_text)) return false;
          e.e_string = true;
        } else {
          return false;
        }
        break;
      }
      case ERecordTag::state:
        // State frames may repeat but never go down, and the end's frame must not be lower than
        // the last state's.
        if (!in.Varint(a) || a < lastFrame || a >= kPointLimit || !in.Fixed64(e.e_hash)) return false;
        lastFrame = a;
        break;
      case ERecordTag::end:
        if (!in.Varint(a) || a < lastFrame || a >= kPointLimit) return false;
        out.r_complete = true;
        out.r_frames = a;
        break;
      default:
        return false;
    }
    e.e_a = static_cast<int64_t>(a);
    e.e_point = point;
    out.r_events.push_back(std::move(e));
  }
  return true;
}

}  // namespace

// Xor-then-multiply per byte; passing the previous result as hash chains several buffers, as
// WorldStateHash does.
uint64_t RecordingHash(const void* data, size_t size, uint64_t hash) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= p[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

ERecordingRead RecordingRead(const uint8_t* data, size_t size, RRecording& out, std::string& message) {
  out = RRecording();
  // The magic is checked before the size, so a short foreign file is called foreign, not damaged.
  if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
    message = "the file is not a Quillon recording";
    return ERecordingRead::foreign;
  }
  if (size < RECORDING_HEADER_SIZE) {
    message = "the recording is cut off inside its header";
    return ERecordingRead::damaged;
  }
  uint16_t version = Get16(data + 4);
  if (version == 0 || version > RECORDING_VERSION) {
    message = "the recording has format version " + std::to_string(version) + ", this runner reads up to " +
              std::to_string(RECORDING_VERSION);
    return ERecordingRead::version;
  }
  // Fields at fixed offsets: version at 4, game id at 8, block hash at 12, interval at 20.
  out.r_gameid = static_cast<int32_t>(LittleEndian32(data + 8));
  out.r_blockhash = LittleEndian64(data + 12);
  out.r_interval = LittleEndian32(data + 20);
  size_t pos = RECORDING_HEADER_SIZE;
  uint64_t point = 0, lastFrame = 0;
  while (pos < size) {
    // A chunk whose header or payload runs past the end is where a killed run stopped.
    if (size - pos < 8) break;
    uint32_t length = LittleEndian32(data + pos);
    uint32_t check = LittleEndian32(data + pos + 4);
    // A zero or oversized length inside the data cannot come from the writer and is damage.
    if (length == 0 || length > RECORDING_CHUNK_LIMIT) {
      message = "the recording is damaged at byte " + std::to_string(pos);
      return ERecordingRead::damaged;
    }
    if (size - pos - 8 < length) break;
    const uint8_t* payload = data + pos + 8;
    CChunkReader in(payload, length);
    // Only the low 32 bits of the hash are stored in the chunk head, so only those are compared.
    if (static_cast<uint32_t>(RecordingHash(payload, length)) != check ||
        !ReadRecords(in, out, point, lastFrame)) {
      message = "the recording is damaged at byte " + std::to_string(pos);
      return ERecordingRead::damaged;
    }
    pos += 8 + length;
  }
  // r_cutAt is the offset where the unread, incomplete chunk began, or the data's size.
  if (!out.r_complete) out.r_cutAt = pos;
  return ERecordingRead::ok;
}

CRecordWriter::CRecordWriter() { w_chunk.reserve(4096); }
CRecordWriter::~CRecordWriter() { Abandon(); }

// Any previous file is flushed and closed first; header bytes not set stay zero.
bool CRecordWriter::Open(const std::string& path, int32_t gameid, uint64_t blockhash, uint32_t interval) {
  Abandon();
  w_file = std::fopen(path.c_str(), "wb");
  if (!w_file) return false;
  uint8_t header[RECORDING_HEADER_SIZE] = {};
  std::memcpy(header, kMagic, sizeof kMagic);
  Put16(header + 4, RECORDING_VERSION);
  Put32(header + 8, static_cast<uint32_t>(gameid));
  Put64(header + 12, blockhash);
  Put32(header + 20, interval);
  // Flushed at once so even a run killed before its first frame leaves a readable header.
  std::fwrite(header, 1, sizeof header, w_file);
  std::fflush(w_file);
  w_chunk.clear();
  w_point = w_written = 0;
  return true;
}

void CRecordWriter::Varint(uint64_t v) {
  while (v >= 0x80) {
    w_chunk.push_back(uint8_t(v | 0x80));
    v >>= 7;
  }
  w_chunk.push_back(uint8_t(v));
}

// Before the first record of a new input point, how far the points moved on.
void CRecordWriter::Stamp() {
  // Records at an input point already stamped need no advance.
  if (w_point == w_written) return;
  w_chunk.push_back(uint8_t(ERecordTag::advance));
  Varint(w_point - w_written);
  w_written = w_point;
}

void CRecordWriter::Add(ERecordTag tag, int64_t a, int64_t b) {
  if (!w_file) return;
  Stamp();
  w_chunk.push_back(uint8_t(tag));
  // Mouse stores two zigzag varints, close has no payload, every other tag one varint; a negative
  // a would become a very large varint.
  if (tag == ERecordTag::mouse) {
    Varint(ZigZag(a));
    Varint(ZigZag(b));
  } else if (tag != ERecordTag::close) {
    Varint(static_cast<uint64_t>(a));
  }
  FlushWhenFull();
}

void CRecordWriter::Fixed64(uint64_t v) {
  uint8_t raw[8];
  Put64(raw, v);
  w_chunk.insert(w_chunk.end(), raw, raw + 8);
}

void CRecordWriter::Double(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Fixed64(bits);
}

// A game stuck in a loop that reads the clock must not grow a chunk without end.
void CRecordWriter::FlushWhenFull() {
  // Flushing past half the limit keeps chunks well under the length the reader takes as damage.
  if (w_chunk.size() > RECORDING_CHUNK_LIMIT / 2) Flush();
}

void CRecordWriter::AddValue(int kind, double value) {
  if (!w_file) return;
  Stamp();
  w_chunk.push_back(uint8_t(ERecordTag::value));
  Varint(static_cast<uint64_t>(kind));
  Double(value);
  FlushWhenFull();
}

void CRecordWriter::AddResult(int kind, uint64_t points, bool isString, double value, const std::string& text) {
  if (!w_file) return;
  Stamp();
  w_chunk.push_back(uint8_t(ERecordTag::result));
  Varint(static_cast<uint64_t>(kind));
  Varint(points);
  w_chunk.push_back(isString ? 1 : 0);
  if (isString) {
    // Text over RECORDING_TEXT_LIMIT is cut to it, the limit the reader enforces.
    size_t n = std::min<size_t>(text.size(), RECORDING_TEXT_LIMIT);
    Varint(n);
    w_chunk.insert(w_chunk.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  } else {
    Double(value);
  }
  FlushWhenFull();
}

// No size check here; RecordFrameDone flushes straight after a state.
void CRecordWriter::AddState(uint64_t frame, uint64_t hash) {
  if (!w_file) return;
  Stamp();
  w_chunk.push_back(uint8_t(ERecordTag::state));
  Varint(frame);
  Fixed64(hash);
}

void CRecordWriter::Flush() {
  // An empty chunk is never written, since the reader takes a zero length as damage.
  if (!w_file || w_chunk.empty()) return;
  uint8_t head[8];
  Put32(head, static_cast<uint32_t>(w_chunk.size()));
  Put32(head + 4, static_cast<uint32_t>(RecordingHash(w_chunk.data(), w_chunk.size())));
  std::fwrite(head, 1, sizeof head, w_file);
  std::fwrite(w_chunk.data(), 1, w_chunk.size(), w_file);
  std::fflush(w_file);
  w_chunk.clear();
}

// The end record goes through Add, so it is stamped like any other and flushed with the last
// chunk.
void CRecordWriter::Close(uint64_t frames) {
  if (!w_file) return;
  Add(ERecordTag::end, static_cast<int64_t>(frames));
  Flush();
  std::fclose(w_file);
  w_file = nullptr;
}

// Buffered records are still written, but without an end mark the file reads as cut off.
void CRecordWriter::Abandon() {
  if (!w_file) return;
  Flush();
  std::fclose(w_file);
  w_file = nullptr;
}
