/*
 * Keeps the game's sound resources in a table and moves each sound between its stored bytes and a
 * mixer slot. SoundRestore first hands the bytes to SampleLoadFromMemory; when the mixer cannot
 * decode them, the sound becomes a media sound whose bytes are written once to a temporary file,
 * dropped from memory and played from that file. Preloading sounds are loaded when prepared, the
 * others on their first SoundGetSoundId. SoundDiscard gives back the slot but keeps the data for a
 * later restore, while SoundRelease also clears the sound.
 */
#include "sound/Sound_Main.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "data/Data_Text.h"
#include "sound/Sound_Mixer.h"

namespace {

// Indices into this table stay fixed: a deleted sound leaves a null item and an empty name behind.
CResourceTable<CSound> soundTable;
std::u16string tempDirectory;
// One gibibyte; a larger file is refused before any memory is allocated for it.
constexpr uintmax_t kSoundFileLimit = uintmax_t(1) << 30;

// Going through a u8string makes the path read the text as UTF-8, whatever the system's narrow
// encoding is.
std::filesystem::path FilePath(const std::u16string& file) {
  std::string utf8 = Utf16ToUtf8(file);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::u16string PathText(const std::filesystem::path& path) {
  std::u8string utf8 = path.u8string();
  return Utf8ToUtf16(std::string(utf8.begin(), utf8.end()));
}

bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  std::error_code error;
  uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kSoundFileLimit) return false;
  bytes.resize(size_t(size));
  std::ifstream in(path, std::ios::binary);
  return bool(in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)));
}

// The stored extension names the temporary file; only letters and digits
// after the dot are kept, so stored data cannot steer the file elsewhere.
std::u16string SafeExtension(const std::u16string& extension) {
  // The leading dot counts toward the limit of 16, so at most 15 characters follow it. For ".mp3"
  // the result is ".mp3"; for "../" nothing survives and the result is empty, giving a name
  // without extension.
  std::u16string safe = u".";
  for (char16_t c : extension)
    if (((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) && safe.size() < 16)
      safe += c;
  return safe.size() > 1 ? safe : u"";
}

std::filesystem::path TempFolder() {
  if (!tempDirectory.empty()) return FilePath(tempDirectory);
  std::error_code error;
  return std::filesystem::temp_directory_path(error);
}

// "a" + a random number below 100000 + the extension, a new number while the
// name is taken. Empty when no file could be written.
std::u16string WriteTempSound(const CStream& data, const std::u16string& extension) {
  static std::minstd_rand random{std::random_device{}()};
  std::filesystem::path folder = TempFolder();
  std::error_code error;
  // Only the first free name is written; if that write fails the result is empty rather than
  // another name being tried.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string name = "a";
    name += std::to_string(random() % 100000);
    name += Utf16ToUtf8(SafeExtension(extension));
    std::filesystem::path path = folder / name;
    if (std::filesystem::exists(path, error)) continue;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.s_data.data()), std::streamsize(data.s_data.size()));
    return out ? PathText(path) : std::u16string();
  }
  return {};
}

// A new slot starts from default settings, so the stored volume and pan are applied after every
// load, the volume with no fade; effects are set only when some bit is on.
void ApplySettings(const CSound& sound) {
  if (sound.s_effects > 0) SampleSetEffects(sound.s_soundid, sound.s_effects);
  SampleSetVolume(sound.s_soundid, 0, sound.s_volume);
  SampleSetPan(sound.s_soundid, sound.s_pan);
}

}  // namespace

void SoundRelease(CSound& sound) {
  if (sound.s_soundid >= 0) SampleFree(sound.s_soundid);
  sound.Clear();
}

// The sound is released first, so a failed load still leaves it cleared, with its old slot and
// data gone.
bool SoundLoadFromFile(CSound& sound, const std::u16string& file, int kind, bool preload) {
  SoundRelease(sound);
  std::filesystem::path path = FilePath(file);
  std::error_code error;
  std::vector<uint8_t> bytes;
  if (file.empty() || !std::filesystem::is_regular_file(path, error) || !ReadFile(path, bytes)) return false;
  sound.s_extension = PathText(path.extension());
  sound.s_origname = PathText(path.filename());
  sound.s_sound = CStream(std::move(bytes));
  sound.s_kind = kind;
  sound.s_preload = preload;
  SoundPrepare(sound);
  return true;
}

void SoundPrepare(CSound& sound) {
  if (sound.s_preload) SoundRestore(sound);
}

void SoundRestore(CSound& sound) {
  // A sound loaded again takes a new slot; the old one goes back first.
  if (sound.s_soundid >= 0) SampleFree(sound.s_soundid);
  sound.s_soundid = -1;
  if (sound.s_kind >= SOUND_KIND_NORMAL && sound.s_kind <= SOUND_KIND_3D) {
    if (!sound.s_sound) return;
    const std::vector<uint8_t>& data = sound.s_sound->s_data;
    sound.s_soundid = SampleLoadFromMemory(data.data(), data.size(), sound.s_kind);
    // The kind stays media from now on, so later restores go straight to the file instead of
    // decoding again.
    if (sound.s_soundid < 0) sound.s_kind = SOUND_KIND_MEDIA;
  }
  if (sound.s_kind == SOUND_KIND_MEDIA) {
    if (sound.s_sound) {
      // Written once: the bytes are then dropped, and later restores reuse the file named in
      // s_fname.
      sound.s_fname = WriteTempSound(*sound.s_sound, sound.s_extension);
      sound.s_sound.reset();
    }
    if (sound.s_fname.empty()) return;
    sound.s_soundid = SampleLoadFromFile(sound.s_fname, SOUND_KIND_MEDIA);
  }
  if (sound.s_soundid >= 0) ApplySettings(sound);
}

void SoundDiscard(CSound& sound) {
  if (sound.s_soundid >= 0) SampleFree(sound.s_soundid);
  sound.s_soundid = -1;
}

// While loading keeps failing the result is -1, and each call tries again.
int SoundGetSoundId(CSound& sound) {
  if (sound.s_soundid < 0) SoundRestore(sound);
  return sound.s_soundid;
}

void SoundSetTempDirectory(const std::u16string& directory) { tempDirectory = directory; }

CResourceTable<CSound>& SoundTable() { return soundTable; }

// Clearing first gives back the slots held by the old table's sounds before they are replaced.
void SoundTableAdopt(CResourceTable<CSound>&& table) {
  SoundClearAll();
  soundTable = std::move(table);
}

void SoundClearAll() {
  for (auto& sound : soundTable.s_items)
    if (sound) SoundRelease(*sound);
  soundTable.Clear();
}

// Returns true in every case; a sound that fails to preload is tried again on first use.
bool SoundPrepareAll() {
  for (auto& sound : soundTable.s_items)
    if (sound) SoundPrepare(*sound);
  return true;
}

int SoundCount() { return soundTable.Count(); }
bool SoundExists(int index) { return soundTable.Exists(index); }

std::u16string SoundGetName(int index) {
  return SoundExists(index) ? soundTable.s_names[size_t(index)] : u"<undefined>";
}

int SoundFind(const std::u16string& name) {
  for (int i = 0; i < SoundCount(); ++i)
    if (SoundExists(i) && soundTable.s_names[size_t(i)] == name) return i;
  return -1;
}

CSound* SoundGet(int index) { return soundTable.Get(index); }

// The new entry is named from its index, for example "__newsound3" when three entries exist. On
// failure the entry just added is taken off the back of both lists, leaving the table as it was.
int SoundAdd(const std::u16string& file, int kind, bool preload) {
  int index = SoundCount();
  CSound& sound = soundTable.Add(u"__newsound" + Utf8ToUtf16(std::to_string(index)));
  if (SoundLoadFromFile(sound, file, kind, preload)) return index;
  SoundRelease(sound);
  soundTable.s_items.pop_back();
  soundTable.s_names.pop_back();
  return -1;
}

// A deleted entry gets a fresh sound object; because loading releases first, a file that fails to
// load also leaves the old sound cleared.
bool SoundReplace(int index, const std::u16string& file, int kind, bool preload) {
  if (index < 0 || index >= SoundCount()) return false;
  auto& entry = soundTable.s_items[size_t(index)];
  if (!entry) entry = std::make_unique<CSound>();
  return SoundLoadFromFile(*entry, file, kind, preload);
}

// The entry is emptied in place rather than removed, so the indices of later sounds do not change.
bool SoundDelete(int index) {
  if (!SoundExists(index)) return false;
  SoundRelease(*soundTable.s_items[size_t(index)]);
  soundTable.s_items[size_t(index)].reset();
  soundTable.s_names[size_t(index)].clear();
  return true;
}
