#pragma once
#include <vector>

#include "engine/Context.h"
#include "engine/KezInput.h"

class MenuTextEntry;

// The one-line chat entry of a network game: a panel along the bottom edge
// with "Send chat message:" and a field of at most 25 characters. Return
// sends the line as it stood when Return went down (keys typed after it in
// the same frame are not part of it) to the other players (nothing when it
// is empty) and closes it; Escape closes it without sending. Only a Return or
// Escape that goes down while it is open, or after the chat key that opened
// it, counts: one held from before does not. The game's root opens it, ticks
// it and deletes it once finished, so the game runs on underneath.
class ContextChatInput : public Context {
 public:
  static constexpr int MAX_LENGTH = 25;

  // `typedBefore`: the keys that went down after the chat key and before the
  // line opened (the root opens it on the key's release), in order. The
  // first tick takes them as typed then, before that frame's keys: their
  // text begins the line, and a Return or Escape among them sends or closes
  // it as it would while open.
  explicit ContextChatInput(std::vector<KezInput::TypedKey> typedBefore = {});

  void tickContents(double time, double dt) override;

  char text[256] = {};
  MenuTextEntry* field = nullptr;

 private:
  // Sends the line, when it holds anything, as the local player's.
  void send() const;

  std::vector<KezInput::TypedKey> typedBefore;
};
