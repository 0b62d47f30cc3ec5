#pragma once
// The media command interface: command strings that open, play, stop, seek
// and query sound files on media devices, as games send them directly.
//
//   open "music/theme.mp3" type mpegvideo alias bgm   -> "1" (the device id)
//   play bgm from 0 repeat                            -> ""
//   status bgm mode                                   -> "playing"
//   status bgm length / position                      -> milliseconds
//   close bgm  (or: close all)
//
// Devices are named by their alias, or by the file as written in the open
// command. Files are only ever read and decoded, never run. There is no CD
// drive and no recording. A command that fails answers an empty reply.
#include <string>

// False when the command failed; reply is its answer otherwise.
bool MediaSendString(const std::u16string& command, std::u16string& reply);
// The reply, or the empty string for a failed command.
std::u16string MediaCommand(const std::u16string& command);
// Stops and closes every device.
void MediaCloseAll();
