#pragma once
#include <cstdint>

#include "engine/Renderable.h"

// The flag of one language on the language screen: frame `language` of the
// sprite "languageFlags" (0 English, 1 French, 2 German, 3 Italian, 4
// Spanish). While the pointer is on it, the language's own name stands to
// its right, in that language. A newly pressed mouse button on it stores the
// language as the engine's language setting and finishes the top screen (the
// language screen). Not registered under a name of its own.
class LanguageFlag : public Renderable {
 public:
  // A missing sprite frame is fatal.
  explicit LanguageFlag(int32_t language);

  // Follows the pointer of the screen being ticked and takes the click. It
  // has no children and no timed state.
  void tick(double time, double dt) override;
  // The flag, and the name while hovered.
  void render() override;

  int32_t language = 0;
  uint8_t hovered = 0;
};
