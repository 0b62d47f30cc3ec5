#pragma once
// The audio CD drive, driven through fixed command strings of the media
// command interface. Queries answer 0 and commands do nothing without a
// drive or a disc.
#include <cstdint>
#include <string>

// Sends one command; false when the device refused it. The reply is the
// device's answer text.
using TCdSender = bool (*)(const std::u16string& command, std::u16string& reply);
// Where the commands go; null restores the media command interface, which
// has no CD drive.
void CdSetSender(TCdSender sender);

void CdInit();
bool CdPresent();
int64_t CdNumber();
bool CdPlaying();
bool CdPaused();
int64_t CdTrack();
int64_t CdLength();
int64_t CdTrackLength(int64_t track);
int64_t CdPosition();
int64_t CdTrackPosition();
void CdPlay(int64_t first, int64_t last);
void CdStop();
void CdPause();
void CdResume();
void CdSetPosition(int64_t ms);
void CdSetTrackPosition(int64_t ms);
void CdOpenDoor();
void CdCloseDoor();
