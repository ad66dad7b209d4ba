#pragma once
#include <cstdint>

#include "engine/Context.h"

class LanguageFlag;

// The first-run question of a multi-language edition: the flags of languages
// 0 to 4 in a column on dark blue, English at the top. A click on a flag
// stores that language and finishes the screen, which the screen stack then
// deletes; Escape does nothing, a language must be chosen.
class ContextLanguage : public Context {
 public:
  static constexpr int32_t LANGUAGES = 5;
  static constexpr float FLAG_SPACING = 75.0f;

  ContextLanguage();

  LanguageFlag* flags[LANGUAGES] = {};  // children
};
