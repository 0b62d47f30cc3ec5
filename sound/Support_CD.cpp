/*
 * Drives the audio CD through fixed command strings, each sent by Send to the sender set with
 * CdSetSender or else to MediaSendString. Replies are cut to the drive's buffer length and turned
 * into numbers by Digits. Queries that read times switch the time format, read, and then set it
 * back to tmsf. CdTrack and CdTrackPosition read their tt:mm:ss:ff replies in that format.
 */
#include "sound/Support_CD.h"

#include "data/Data_Text.h"
#include "sound/Support_Media.h"

namespace {

TCdSender sender = nullptr;
// The drive answers into a buffer of 20 characters, one of them the end mark.
constexpr size_t kReplyLength = 19;

std::u16string Send(const std::string& command) {
  std::u16string reply;
  bool ok = (sender ? sender : MediaSendString)(U16(command.c_str()), reply);
  // A refused command's reply is not defined; empty serves every query.
  if (!ok) return {};
  // A longer reply keeps its first 19 characters, the most a 20-character buffer holds before its
  // end mark.
  if (reply.size() > kReplyLength) reply.resize(kReplyLength);
  return reply;
}

// The digits of the text, in order, read as one number; 0 without digits.
int64_t Digits(const std::u16string& text) {
  int64_t value = 0;
  for (char16_t c : text)
    if (c >= u'0' && c <= u'9' && value < INT64_MAX / 100) value = value * 10 + (c - u'0');
  return value;
}

std::string Number(int64_t n) { return std::to_string(n); }

void Open() { Send("open cdaudio"); }
// After the device is open.
bool Present() { return Send("status cdaudio media present") == u"true"; }
// Relies on the caller having sent the open command, as CdPlaying does.
bool PlayingOpen() { return Present() && Send("status cdaudio mode") == u"playing"; }

}  // namespace

void CdSetSender(TCdSender s) { sender = s; }

void CdInit() {
  Send("close cdaudio");
  Send("open cdaudio");
}

bool CdPresent() {
  Open();
  return Present();
}

int64_t CdNumber() {
  Open();
  return Present() ? Digits(Send("status cdaudio number of tracks")) : 0;
}

bool CdPlaying() {
  Open();
  return PlayingOpen();
}

bool CdPaused() {
  Open();
  if (!Present()) return false;
  if (Send("status cdaudio mode") == u"paused") return true;
  // A stopped drive also counts as paused.
  return Send("status cdaudio mode") == u"stopped";
}

int64_t CdTrack() {
  Open();
  Send("set cdaudio time format tmsf wait");
  if (!Present()) return 0;
  // In tmsf the first two characters are the track, so "03:01:20:00" gives 3.
  return Digits(Send("status cdaudio position").substr(0, 2));
}

int64_t CdLength() {
  Open();
  Send("set cdaudio time format ms wait");
  int64_t length = Present() ? Digits(Send("status cdaudio length wait")) : 0;
  Send("set cdaudio time format tmsf wait");
  return length;
}

int64_t CdTrackLength(int64_t track) {
  Open();
  // CdNumber answers 0 without a disc, which rejects every track here; valid tracks run from 1 to
  // the count.
  if (track <= 0 || track > CdNumber()) return 0;
  Send("set cdaudio time format milliseconds wait");
  int64_t length = Present() ? Digits(Send("status cdaudio length track " + Number(track))) : 0;
  Send("set cdaudio time format tmsf wait");
  return length;
}

int64_t CdPosition() {
  Open();
  Send("set cdaudio time format milliseconds wait");
  int64_t position = Present() ? Digits(Send("status cdaudio position")) : 0;
  Send("set cdaudio time format tmsf wait");
  return position;
}

int64_t CdTrackPosition() {
  Open();
  Send("set cdaudio time format tmsf wait");
  if (!Present()) return 0;
  // tt:mm:ss:ff
  std::u16string position = Send("status cdaudio position");
  int64_t minutes = position.size() > 3 ? Digits(position.substr(3, 2)) : 0;
  int64_t seconds = position.size() > 6 ? Digits(position.substr(6, 2)) : 0;
  // Frames are ignored. For example, "02:03:15:40" gives 3 * 60000 + 15 * 1000 = 195000.
  return minutes * 60000 + seconds * 1000;
}

void CdPlay(int64_t first, int64_t last) {
  if (!Present()) return;
  Send("set cdaudio time format tmsf wait");
  if (last < first) return;
  if (first <= 0) first = 1;
  // Playing "to" a track stops at its start, so the end is the next track;
  // the last track plays to the end of the disc.
  if (last < CdNumber())
    Send("play cdaudio from " + Number(first) + " to " + Number(last + 1));
  else
    Send("play cdaudio from " + Number(first));
}

void CdStop() {
  if (Present()) Send("stop cdaudio");
}

void CdPause() {
  if (Present()) Send("pause cdaudio");
}

void CdResume() {
  if (Present()) Send("play cdaudio");
}

void CdSetPosition(int64_t ms) {
  if (!Present()) return;
  Send("set cdaudio time format milliseconds wait");
  // A playing disc goes on from the new point; otherwise the drive only moves there.
  Send((CdPlaying() ? "play cdaudio from " : "seek cdaudio to ") + Number(ms));
  Send("set cdaudio time format tmsf");
}

void CdSetTrackPosition(int64_t ms) {
  if (!Present()) return;
  int64_t track = CdTrack();
  if (track <= 0) return;
  // Sub-second milliseconds are dropped. On track 2, ms 125000 becomes "2:2:5".
  std::string position = Number(track) + ":" + Number(ms / 60000) + ":" + Number((ms % 60000) / 1000);
  Send("set cdaudio time format tmsf wait");
  Send((CdPlaying() ? "play cdaudio from " : "seek cdaudio to ") + position);
  Send("set cdaudio time format tmsf");
}

void CdOpenDoor() {
  Open();
  Send("set cdaudio door open");
}

void CdCloseDoor() {
  Open();
  Send("set cdaudio door closed");
}
