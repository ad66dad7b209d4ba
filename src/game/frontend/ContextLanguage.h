#pragma once
#include <cstdint>

#include "engine/Context.h"

class Renderable;

// Stand-in for the language question (issue 22 replaces it): one flag per
// language 0 to 4 with the language's own name; a click on a flag stores that
// language in the engine's language setting and finishes the screen, which the
// screen stack then deletes. Escape does nothing: a language must be chosen.
class ContextLanguage : public Context {
 public:
  static constexpr int32_t LANGUAGES = 5;

  ContextLanguage();
  void tickContents(double time, double dt) override;
  void renderContents() override;

  // The click on flag `language`.
  void choose(int32_t language);
  // The flag under a point of the view, or -1.
  int32_t flagAt(float x, float y) const;

  Renderable* flags[LANGUAGES] = {};  // children
};
