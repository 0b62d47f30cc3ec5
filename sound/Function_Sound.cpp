/*
 * Registers the script functions for sounds, the sound table, the CD drive and media commands.
 * Each registration binds a name, a QL_HANDLER body (arguments in a, result in r) and an argument
 * count. Playback, effect and 3D functions go through SlotOf, which resolves the sound index to
 * its playback slot before calling the mixer layer. Table functions work on CSound records, and CD
 * and media functions forward to their support layers. RegisterSoundFunctions runs the five groups
 * in turn.
 */
#include "sound/Function_Sound.h"

#include "platform/Platform_Path.h"
#include "script/Code_Operator.h"
#include "script/Function_Handler.h"
#include "sound/Sound_Mixer.h"
#include "sound/Sound_Main.h"
#include "sound/Support_CD.h"
#include "sound/Support_Media.h"

namespace {

// Script arguments are reals; this reads argument i as an integer through RoundInt32.
int Int(const RValue* a, int i) { return RoundInt32(a[i].val); }
// Script booleans are reals, 1 for true and 0 for false.
void SetBool(RValue& r, bool b) { r.SetReal(b ? 1 : 0); }

// The playback slot of the sound named by the first argument; false (after
// the message) when the table has no such sound. A sound that cannot be
// loaded gives slot -1, which every layer operation ignores.
bool SlotOf(const RValue* a, int& slot) {
  CSound* sound = SoundGet(Int(a, 0));
  if (!sound) {
    ReportError("Sound does not exist.");
    return false;
  }
  slot = SoundGetSoundId(*sound);
  return true;
}

// Registers a function of a sound and `extra` further arguments that hands
// the slot and the arguments to the layer.
#define QL_SOUND_OP(name, extra, call)                   \
  FunctionRegisterAscii(name,                            \
                        QL_HANDLER {                     \
                          int slot;                      \
                          if (SlotOf(a, slot)) call;     \
                        },                               \
                        1 + (extra))

void RegisterPlayback() {
  // Play and loop differ only in the loop flag given to SamplePlay.
  QL_SOUND_OP("sound_play", 0, SamplePlay(slot, false));
  QL_SOUND_OP("sound_loop", 0, SamplePlay(slot, true));
  QL_SOUND_OP("sound_stop", 0, SampleStop(slot));
  FunctionRegisterAscii("sound_stop_all", QL_HANDLER { SampleStopAll(); }, 0);
  // A sound that does not exist simply does not play: no message.
  FunctionRegisterAscii("sound_isplaying",
                        QL_HANDLER {
                          CSound* sound = SoundGet(Int(a, 0));
                          SetBool(r, sound && SampleIsPlaying(SoundGetSoundId(*sound)));
                        },
                        1);
  // Volume is a fade of length 0: both call SampleSetVolume with a[1] as the level, and sound_fade
  // passes the rounded a[2] as its time.
  QL_SOUND_OP("sound_volume", 1, SampleSetVolume(slot, 0, a[1].val));
  QL_SOUND_OP("sound_fade", 2, SampleSetVolume(slot, Int(a, 2), a[1].val));
  QL_SOUND_OP("sound_pan", 1, SampleSetPan(slot, a[1].val));
  // These take no sound argument, so they need no slot lookup and report nothing.
  FunctionRegisterAscii("sound_background_tempo", QL_HANDLER { SoundSetBackgroundTempo(a[0].val); }, 1);
  FunctionRegisterAscii("sound_global_volume", QL_HANDLER { SoundSetGlobalVolume(a[0].val); }, 1);
  FunctionRegisterAscii("sound_set_search_directory", QL_HANDLER { SoundSetSearchDirectory(a[0].Text()); }, 1);
}

// Integer parameters are rounded by the layer, which owns the blocks.
void RegisterEffects() {
  // The single extra argument is the bit set of effects, rounded to an integer.
  QL_SOUND_OP("sound_effect_set", 1, SampleSetEffects(slot, Int(a, 1)));
  QL_SOUND_OP("sound_effect_chorus", 7,
              SampleSetChorus(slot, a[1].val, a[2].val, a[3].val, a[4].val, a[5].val, a[6].val, a[7].val));
  QL_SOUND_OP("sound_effect_compressor", 6,
              SampleSetCompressor(slot, a[1].val, a[2].val, a[3].val, a[4].val, a[5].val, a[6].val));
  QL_SOUND_OP("sound_effect_echo", 5, SampleSetEcho(slot, a[1].val, a[2].val, a[3].val, a[4].val, a[5].val));
  QL_SOUND_OP("sound_effect_flanger", 7,
              SampleSetFlanger(slot, a[1].val, a[2].val, a[3].val, a[4].val, a[5].val, a[6].val, a[7].val));
  QL_SOUND_OP("sound_effect_gargle", 2, SampleSetGargle(slot, a[1].val, a[2].val));
  QL_SOUND_OP("sound_effect_equalizer", 3, SampleSetEqualizer(slot, a[1].val, a[2].val, a[3].val));
  QL_SOUND_OP("sound_effect_reverb", 4, SampleSetReverb(slot, a[1].val, a[2].val, a[3].val, a[4].val));
}

void Register3D() {
  // Position and velocity take x, y, z as a[1] to a[3]; distance takes two values.
  QL_SOUND_OP("sound_3d_set_sound_position", 3, Sample3DSetPosition(slot, a[1].val, a[2].val, a[3].val));
  QL_SOUND_OP("sound_3d_set_sound_velocity", 3, Sample3DSetVelocity(slot, a[1].val, a[2].val, a[3].val));
  QL_SOUND_OP("sound_3d_set_sound_distance", 2, Sample3DSetDistance(slot, a[1].val, a[2].val));
  // Script order is orientation, angles, volume; the layer takes the angles first.
  QL_SOUND_OP("sound_3d_set_sound_cone", 6,
              Sample3DSetCone(slot, Int(a, 4), Int(a, 5), a[1].val, a[2].val, a[3].val, a[6].val));
}

// Games name files the Windows way.
std::u16string GameFile(const RValue& name) { return Utf8ToUtf16(PathFromGame(name.Text())); }

void RegisterResources() {
  // Named handlers let one routine back more than one script name, as with sound_name and
  // sound_get_name below.
  TRoutine exists = QL_HANDLER { SetBool(r, SoundExists(Int(a, 0))); };
  FunctionRegisterAscii("sound_exists", exists, 1);
  TRoutine name = QL_HANDLER { r.SetString(SoundGetName(Int(a, 0))); };
  FunctionRegisterAscii("sound_name", name, 1);
  FunctionRegisterAscii("sound_get_name", name, 1);
  // A missing sound gives -1 here and for preload, instead of a message.
  FunctionRegisterAscii("sound_get_kind",
                        QL_HANDLER {
                          CSound* sound = SoundGet(Int(a, 0));
                          r.SetReal(sound ? sound->s_kind : -1);
                        },
                        1);
  FunctionRegisterAscii("sound_get_preload",
                        QL_HANDLER {
                          CSound* sound = SoundGet(Int(a, 0));
                          r.SetReal(sound ? (sound->s_preload ? 1 : 0) : -1);
                        },
                        1);
  // Discard and restore quietly do nothing for an index with no sound.
  FunctionRegisterAscii("sound_discard",
                        QL_HANDLER {
                          if (CSound* sound = SoundGet(Int(a, 0))) SoundDiscard(*sound);
                        },
                        1);
  FunctionRegisterAscii("sound_restore",
                        QL_HANDLER {
                          if (CSound* sound = SoundGet(Int(a, 0))) SoundRestore(*sound);
                        },
                        1);
  // Arguments are file name, kind and preload flag; the result is whatever SoundAdd returns,
  // stored as a real.
  FunctionRegisterAscii("sound_add",
                        QL_HANDLER { r.SetReal(SoundAdd(GameFile(a[0]), Int(a, 1), IsTrue(a[2].val))); }, 3);
  // The index is checked against the table size first; out of range reports the error and leaves r
  // unset.
  FunctionRegisterAscii("sound_replace",
                        QL_HANDLER {
                          int index = Int(a, 0);
                          if (index < 0 || index >= SoundCount()) {
                            ReportError("Trying to replace non-existing sound.");
                            return;
                          }
                          SetBool(r, SoundReplace(index, GameFile(a[1]), Int(a, 2), IsTrue(a[3].val)));
                        },
                        4);
  // Only a false return from SoundDelete raises the message.
  FunctionRegisterAscii("sound_delete",
                        QL_HANDLER {
                          if (!SoundDelete(Int(a, 0))) ReportError("Trying to delete non-existing sound.");
                        },
                        1);
}

void RegisterCd() {
  FunctionRegisterAscii("cd_init", QL_HANDLER { CdInit(); }, 0);
  FunctionRegisterAscii("cd_present", QL_HANDLER { SetBool(r, CdPresent()); }, 0);
  FunctionRegisterAscii("cd_number", QL_HANDLER { r.SetReal(CdNumber()); }, 0);
  FunctionRegisterAscii("cd_playing", QL_HANDLER { SetBool(r, CdPlaying()); }, 0);
  FunctionRegisterAscii("cd_paused", QL_HANDLER { SetBool(r, CdPaused()); }, 0);
  FunctionRegisterAscii("cd_track", QL_HANDLER { r.SetReal(CdTrack()); }, 0);
  // Lengths and positions are converted to double because results are stored as reals.
  FunctionRegisterAscii("cd_length", QL_HANDLER { r.SetReal(double(CdLength())); }, 0);
  FunctionRegisterAscii("cd_track_length", QL_HANDLER { r.SetReal(double(CdTrackLength(Int(a, 0)))); }, 1);
  FunctionRegisterAscii("cd_position", QL_HANDLER { r.SetReal(double(CdPosition())); }, 0);
  FunctionRegisterAscii("cd_track_position", QL_HANDLER { r.SetReal(double(CdTrackPosition())); }, 0);
  // Both arguments are rounded before reaching CdPlay.
  FunctionRegisterAscii("cd_play", QL_HANDLER { CdPlay(Int(a, 0), Int(a, 1)); }, 2);
  FunctionRegisterAscii("cd_stop", QL_HANDLER { CdStop(); }, 0);
  FunctionRegisterAscii("cd_pause", QL_HANDLER { CdPause(); }, 0);
  FunctionRegisterAscii("cd_resume", QL_HANDLER { CdResume(); }, 0);
  FunctionRegisterAscii("cd_set_position", QL_HANDLER { CdSetPosition(Int(a, 0)); }, 1);
  FunctionRegisterAscii("cd_set_track_position", QL_HANDLER { CdSetTrackPosition(Int(a, 0)); }, 1);
  FunctionRegisterAscii("cd_open_door", QL_HANDLER { CdOpenDoor(); }, 0);
  FunctionRegisterAscii("cd_close_door", QL_HANDLER { CdCloseDoor(); }, 0);
  // The reply of the media layer comes back as the script's string result.
  FunctionRegisterAscii("MCI_command", QL_HANDLER { r.SetString(MediaCommand(a[0].Text())); }, 1);
}

}  // namespace

void RegisterSoundFunctions() {
  RegisterPlayback();
  RegisterEffects();
  Register3D();
  RegisterResources();
  RegisterCd();
}
