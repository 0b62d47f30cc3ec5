#pragma once
// Recording a run of the game and replaying one (quillon --record / --replay).
// A recording holds the input events, the outside values the game read and,
// every RECORD_STATE_INTERVAL frames and at the end, a hash of the world
// state; a replay feeds the events and values back in place of the live ones
// and stops at the first frame whose state differs.
#include <cstdint>
#include <string>

constexpr uint32_t RECORD_STATE_INTERVAL = 30;
// Exit statuses of the runner.
constexpr int RECORD_REFUSED = 2;   // the recording cannot be made, read or used
constexpr int REPLAY_DIFFERS = 3;   // the replay went another way than the recording

// Starts recording into `path` for the game with that id and data block hash.
// False with `message` when the file cannot be created.
bool RecordBegin(const std::string& path, int32_t gameid, uint64_t blockhash, std::string& message);
// Reads `path` and makes it the input of the run. False with `message` when the
// file is unreadable, damaged, of another game or of another version of it.
// `fast` runs the frames without waiting for their time.
bool ReplayBegin(const std::string& path, int32_t gameid, uint64_t blockhash, bool fast, std::string& message);
// The same from bytes already read.
bool ReplayBeginBytes(const uint8_t* data, size_t size, int32_t gameid, uint64_t blockhash, bool fast,
                      std::string& message);
// After the run: a recording gets its end mark; a replay reports how it went
// on standard error. Returns the exit status, `status` unless the replay differed.
int RecordFinish(int status);

// A hash of what the game is: the room, every live instance and its
// variables, the globals, score, lives, health and the random generator.
uint64_t WorldStateHash();

// The frame the replay found different, or -1.
int64_t ReplayDifferingFrame();
