#pragma once
// Script functions over sounds (play, stop, volume, pan, effects, 3D), the
// sound table, the CD drive and the media command interface.
void RegisterSoundFunctions();
