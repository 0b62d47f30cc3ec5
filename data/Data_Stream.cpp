/*
 * Implements the stream's typed primitives and the zlib helpers beneath them. Every value goes
 * through ReadBytes or WriteBytes at s_pos, which advance the position; a read past the end throws
 * EStreamRead, and a write grows the buffer. Nested streams are a byte count and then raw bytes,
 * or zlib data for the C variants. InflateBytes and ReadBitmap charge their output to
 * CInflateBudget, whose live instances form a per-thread chain through t_budget, so the innermost
 * budget governs until it is destroyed. A bitmap is a presence boolean followed by a compressed
 * BMP file.
 */
#include "data/Data_Stream.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "data/BM32_BMP.h"

namespace {

// Input and output are handed to zlib in pieces of this many bytes.
constexpr size_t kChunk = 32768;
// The innermost live budget of this thread, or null when there is none.
thread_local CInflateBudget* t_budget = nullptr;

}  // namespace

// Construction pushes this budget onto the thread's chain and destruction pops it back to the one
// it replaced. Budgets must therefore end in reverse order of creation, as scoped locals do.
CInflateBudget::CInflateBudget(uint64_t limit) : b_limit(limit), b_outer(t_budget) { t_budget = this; }
CInflateBudget::~CInflateBudget() { t_budget = b_outer; }

// local_used counts only this caller's bytes and decides alone when no budget is active. With a
// budget, the shared total decides instead. Example: limit 100, used 90 and n 20 give 110, which
// throws; the 20 stays added to b_used.
void CInflateBudget::Take(uint64_t& local_used, uint64_t n) {
  local_used += n;
  bool over = local_used > DefaultLimit();
  if (t_budget) {
    t_budget->b_used += n;
    over = t_budget->b_used > t_budget->b_limit;
  }
  if (over) throw EStreamDecompress("compressed data inflates beyond the allowed size");
}

// With no active budget this charges nothing and never throws.
void CInflateBudget::ChargeMemory(uint64_t n) {
  if (!t_budget) return;
  t_budget->b_used += n;
  if (t_budget->b_used > t_budget->b_limit) throw EStreamDecompress("stored data expands beyond the allowed size");
}

// Returns zero once the limit is reached or passed. The comparison comes first, so the unsigned
// subtraction never wraps.
uint64_t CInflateBudget::Allowance(uint64_t local_used) {
  uint64_t limit = t_budget ? t_budget->b_limit : DefaultLimit();
  uint64_t used = t_budget ? t_budget->b_used : local_used;
  return used < limit ? limit - used : 0;
}

// Each input piece is pushed through deflate until a call leaves output space unfilled, and the
// last piece uses Z_FINISH. An empty input still produces a complete zlib stream.
std::vector<uint8_t> DeflateBytes(const uint8_t* data, size_t n) {
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit failed");
  std::vector<uint8_t> out;
  uint8_t buf[kChunk];
  size_t used = 0;
  int flush = Z_NO_FLUSH;
  do {
    // With n 0, take is 0 and used equals n at once, so the first pass already finishes the
    // stream.
    size_t take = std::min(kChunk, n - used);
    z.next_in = const_cast<Bytef*>(data + used);
    z.avail_in = static_cast<uInt>(take);
    used += take;
    flush = used == n ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled output buffer means deflate may still hold pending output, so the call
    // is repeated with a fresh buffer.
    do {
      z.next_out = buf;
      z.avail_out = kChunk;
      deflate(&z, flush);
      out.insert(out.end(), buf, buf + (kChunk - z.avail_out));
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return out;
}

std::vector<uint8_t> InflateBytes(const uint8_t* data, size_t n) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw EStreamDecompress("inflateInit failed");
  // Inflate straight into the result, growing it as output arrives; the growth is
  // charged to the budget before it is allocated.
  std::vector<uint8_t> out;
  uint64_t charged = 0;
  size_t produced = 0;
  size_t used = 0;
  int ret = Z_OK;
  try {
    // The loop ends only at the end of the zlib stream. Input running out first throws, and any
    // bytes after the stream's end are ignored.
    while (ret != Z_STREAM_END) {
      if (z.avail_in == 0) {
        if (used == n) throw EStreamDecompress("compressed data ends early");
        size_t take = std::min(kChunk, n - used);
        z.next_in = const_cast<Bytef*>(data + used);
        z.avail_in = static_cast<uInt>(take);
        used += take;
      }
      if (produced == out.size()) {
        // Double, but never far beyond what the budget still allows.
        uint64_t grow = std::max<uint64_t>(out.size(), std::min<uint64_t>(n * 2, uint64_t(64) << 20));
        // The upper bound is never below kChunk, so growth continues even with no allowance left.
        // Take then throws once output actually passes the limit.
        grow = std::clamp<uint64_t>(grow, kChunk, std::max<uint64_t>(kChunk, CInflateBudget::Allowance(charged)));
        out.resize(out.size() + grow);
      }
      // Each inflate call gets at most 32 pieces of room (1 MiB), so the budget is charged in
      // bounded steps.
      size_t room = std::min(out.size() - produced, kChunk * 32);
      z.next_out = out.data() + produced;
      z.avail_out = static_cast<uInt>(room);
      ret = inflate(&z, Z_NO_FLUSH);
      if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) throw EStreamDecompress("corrupt compressed data");
      // Charged before produced advances, so an overflow throws before the bytes are counted as
      // output.
      CInflateBudget::Take(charged, room - z.avail_out);
      produced += room - z.avail_out;
      // Room is never zero here, so Z_BUF_ERROR with input still left means zlib can make no
      // progress. With no input left, the loop fetches more instead.
      if (ret == Z_BUF_ERROR && z.avail_in != 0) throw EStreamDecompress("corrupt compressed data");
    }
  } catch (...) {
    // Releases zlib's state on every exception, including from Take and resize, then rethrows it.
    inflateEnd(&z);
    throw;
  }
  inflateEnd(&z);
  // Drops the grown but unfilled tail.
  out.resize(produced);
  return out;
}

void CStream::ReadBytes(void* dest, size_t n) {
  // Checks before copying, so a failed read leaves the position unchanged. With n 0 nothing is
  // copied from a possibly empty buffer.
  if (n > Remaining()) throw EStreamRead("read past the end of the stream");
  if (n) std::memcpy(dest, s_data.data() + s_pos, n);
  s_pos += n;
}

void CStream::WriteBytes(const void* src, size_t n) {
  if (!n) return;
  // After SetPosition moves back, writes overwrite existing bytes and only grow the buffer past
  // its end.
  if (s_pos + n > s_data.size()) s_data.resize(s_pos + n);
  std::memcpy(s_data.data() + s_pos, src, n);
  s_pos += n;
}

// The formats are little-endian and so is every machine we build for.
static_assert(std::endian::native == std::endian::little);

int32_t CStream::ReadInteger() {
  int32_t v;
  ReadBytes(&v, 4);
  return v;
}
void CStream::WriteInteger(int32_t value) { WriteBytes(&value, 4); }

double CStream::ReadReal() {
  double v;
  ReadBytes(&v, 8);
  return v;
}
void CStream::WriteReal(double value) { WriteBytes(&value, 8); }

// Any positive integer reads as true; zero and negative values read as false.
bool CStream::ReadBoolean() { return ReadInteger() > 0; }
void CStream::WriteBoolean(bool value) { WriteInteger(value ? 1 : 0); }

size_t CStream::ReadByteCount() {
  int32_t n = ReadInteger();
  // Example: a count of 12 with 10 bytes remaining throws, as does -1.
  if (n < 0 || static_cast<size_t>(n) > Remaining()) throw EStreamRead("byte count beyond the end of the stream");
  return static_cast<size_t>(n);
}

int32_t CStream::ReadCount(size_t min_item_bytes) {
  int32_t n = ReadInteger();
  if (n <= 0) return 0;
  // The product is taken in 64 bits so a huge count cannot wrap. A min_item_bytes of 0 skips the
  // check. Example: 1000 items of 8 bytes with 4000 remaining throws.
  if (min_item_bytes && static_cast<uint64_t>(n) * min_item_bytes > Remaining())
    throw EStreamRead("element count beyond the end of the stream");
  return n;
}

std::u16string CStream::ReadString() {
  size_t n = ReadByteCount();
  std::u16string text(n, u'\0');
  const uint8_t* p = s_data.data() + s_pos;
  // Each stored byte becomes one character from 0 to 255.
  for (size_t i = 0; i < n; ++i) text[i] = p[i];
  s_pos += n;
  return text;
}

void CStream::WriteString(std::u16string_view text) {
  // One byte per character, so the character count written equals the number of bytes that follow.
  WriteInteger(static_cast<int32_t>(text.size()));
  std::string bytes(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<char>(text[i] & 0xFF);
  WriteBytes(bytes.data(), bytes.size());
}

CStream CStream::ReadStream() {
  size_t n = ReadByteCount();
  // Copies the bytes into a new stream whose position starts at 0.
  CStream out(s_data.data() + s_pos, n);
  s_pos += n;
  return out;
}

void CStream::WriteStream(const CStream& stream) {
  WriteInteger(static_cast<int32_t>(stream.Size()));
  WriteBytes(stream.s_data.data(), stream.Size());
}

CStream CStream::ReadStreamC() {
  // This count is the compressed size; the returned stream holds the inflated bytes.
  size_t n = ReadByteCount();
  CStream out(InflateBytes(s_data.data() + s_pos, n));
  s_pos += n;
  return out;
}

void CStream::WriteStreamC(const CStream& stream) {
  std::vector<uint8_t> packed = DeflateBytes(stream.s_data.data(), stream.Size());
  WriteInteger(static_cast<int32_t>(packed.size()));
  WriteBytes(packed.data(), packed.size());
}

std::optional<TBitmap32> CStream::ReadBitmap() {
  if (!ReadBoolean()) return std::nullopt;
  CStream file = ReadStreamC();
  // The decoded picture counts against the inflate budget like inflated bytes do.
  uint64_t charged = 0;
  // Charges 4 bytes per pixel before decoding, so an oversized picture throws before it is
  // allocated. Because charged starts at 0, without a budget this picture alone is compared to
  // DefaultLimit.
  CInflateBudget::Take(charged, BitmapBmpPixelCount(file.s_data.data(), file.Size()) * 4);
  TBitmap32 bm;
  // A file that fails to decode reads as no bitmap, but the stream is already past it, so the
  // following fields still line up.
  if (!BitmapFromBmpBytes(file.s_data.data(), file.Size(), bm)) return std::nullopt;
  return bm;
}

void CStream::WriteBitmap(const TBitmap32* bitmap) {
  WriteBoolean(bitmap != nullptr);
  if (!bitmap) return;
  // The BMP bytes are stored as a compressed nested stream, which is the form ReadBitmap expects.
  WriteStreamC(CStream(BitmapToBmpBytes(*bitmap)));
}

std::u16string CStream::ConvertToString() const {
  // Two uppercase digits per byte, high nibble first. Example: byte 0x3A becomes "3A".
  static const char16_t digits[] = u"0123456789ABCDEF";
  std::u16string text;
  text.reserve(s_data.size() * 2);
  for (uint8_t b : s_data) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

static int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

void CStream::ConvertFromString(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  // Characters are taken in pairs, and a trailing odd character is ignored. The exception is
  // thrown before s_data is replaced, so a bad string leaves the stream as it was.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) throw EStreamConvert("not a hexadecimal number");
    bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  s_data = std::move(bytes);
  s_pos = 0;
}
