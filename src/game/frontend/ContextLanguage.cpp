/*
 * Lays the flags in a column centred on flag 2: y = (i - 2) × -75, so flag 0 is at 150 and flag 4
 * at -150.
 */
#include "game/frontend/ContextLanguage.h"

#include "game/widgets/LanguageFlag.h"

ContextLanguage::ContextLanguage() {
  bDeleteWhenFinished = 1;
  bEscapable = 0;
  clearColour = 0xFF001030;
  for (int32_t i = 0; i < LANGUAGES; ++i) {
    flags[i] = new LanguageFlag(i);
    flags[i]->setPosition(0.0f, float(i - 2) * -FLAG_SPACING, 0.0f);
    append(flags[i]);
  }
}
