#pragma once
#include "engine/Context.h"
#include "engine/KezInput.h"

class MenuTextEntry;

// The one-line chat entry of a network game: a panel along the bottom edge
// with "Send chat message:" and a field of at most 25 characters. Return
// sends the line to the other players (nothing when it is empty) and closes
// it; Escape closes it without sending. The game's root opens it, hands it
// the keys typed for it, ticks it and deletes it once finished, so the game
// runs on underneath.
class ContextChatInput : public Context {
 public:
  static constexpr int MAX_LENGTH = 25;

  ContextChatInput();

  // One key typed for the line, in the order the keys went down: Return
  // sends the line as it stands and finishes it, Escape finishes it unsent,
  // any other key goes to the field. Nothing once it has finished. Only a
  // key that goes down for the line counts: a Return held from before it
  // opened never sends.
  void takeKey(const KezInput::TypedKey& key);

  char text[256] = {};
  MenuTextEntry* field = nullptr;

 private:
  // Sends the line, when it holds anything, as the local player's.
  void send() const;
};
