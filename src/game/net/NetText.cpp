#include "game/net/NetText.h"

#include "game/core/Global.h"
#include "language/Language.h"

std::string netText(int id) {
  if (global && global->language && global->language->currentLanguage >= 0) return global->language->getText(id);
  static const Language english;
  return english.getTextAt(id, 0);
}
