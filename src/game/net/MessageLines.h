#pragma once
#include <string>
#include <vector>

class KezBase;

// The lines a client shows its player (connections, joins, chat, failures),
// made by the layer that draws them. The client holds the drawn object in a
// screen of its own, which ticks, draws and finally deletes it.
class MessageLines {
 public:
  virtual ~MessageLines() = default;

  // Appends a line (and logs it).
  virtual void addMessage(const std::string& text) = 0;
  // The lines shown now, the oldest first.
  virtual const std::vector<std::string>& shownLines() const = 0;
  // The object that draws the lines.
  virtual KezBase* object() = 0;

  // Makes the lines of a new client; while it is unset a client keeps none,
  // as one without a display.
  static inline MessageLines* (*make)() = nullptr;
};
