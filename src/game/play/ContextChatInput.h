#pragma once
#include "engine/Context.h"

class MenuTextEntry;

// The one-line chat entry of a network game: a panel along the bottom edge
// with "Send chat message:" and a field of at most 25 characters. Return
// sends the line as it stood when Return went down (keys typed after it in
// the same frame are not part of it) to the other players (nothing when it
// is empty) and closes it; Escape closes it without sending. Only a Return or Escape that goes
// down while it is open counts. The game's root opens it, ticks it and
// deletes it once finished, so the game runs on underneath.
class ContextChatInput : public Context {
 public:
  static constexpr int MAX_LENGTH = 25;

  ContextChatInput();

  void tickContents(double time, double dt) override;

  char text[256] = {};
  MenuTextEntry* field = nullptr;
};
