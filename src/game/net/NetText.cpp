/*
 * Returns a built-in text in the chosen language, otherwise from English.
 */
#include "game/net/NetText.h"

#include "language/Language.h"

std::string netText(int id) {
  const Language* texts = Language::current();
  if (texts && texts->currentLanguage >= 0) return texts->getText(id);
  static const Language english;
  return english.getTextAt(id, 0);
}
