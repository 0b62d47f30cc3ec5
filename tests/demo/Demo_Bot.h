#pragma once
// A player for the demo game: at the end of every frame it looks at the world
// and sends, as window events, the keys a person would press for the next one.
// It plays from the title through the meadow and the cave to the end room and
// back to the title, pausing, asking for help, saving and loading on the way,
// then ends the game with Esc. It reacts to where the player and the enemies
// are, so a new random seed or a small change to the demo does not throw it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDemoBot {
 public:
  CDemoBot();
  ~CDemoBot();
  // The end of a frame: decides and sends the keys for the next one.
  void Frame();
  // True once the bot has pressed Esc at the end of its play.
  bool Done() const;
  // What went wrong when the bot got stuck (empty while all is well).
  const std::string& Stuck() const { return b_stuck; }
  // The rooms in the order the bot saw them.
  const std::vector<std::u16string>& Rooms() const { return b_rooms; }
  // Saves and loads it asked for.
  int Saves() const { return b_saves; }
  int Loads() const { return b_loads; }

 private:
  struct RPlan;
  void Send(int key, bool down);
  void Want(int key, bool down);
  void Fire();

  std::unique_ptr<RPlan> b_plan;  // the legs of the play, in order
  size_t b_leg = 0;
  uint64_t b_frame = 0, b_legStart = 0;
  bool b_legBegun = false;
  std::vector<int> b_held;
  std::vector<std::u16string> b_rooms;
  std::string b_stuck;
  int b_saves = 0, b_loads = 0;
  int b_fireWait = 0;
  int64_t b_player = -1;  // the player instance last seen
  int32_t b_room = -1;
  int32_t b_legRoom = -1;  // the room the current leg began in
};
