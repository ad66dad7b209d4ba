/*
 * Walks a screen's object tree twice. The first walk learns whether it holds any key binding or
 * text entry. The second clears every button's hotkey and hands out first-character keys, first
 * come first served, through a set of keys already taken.
 */
#include "game/frontend/MenuHotkeys.h"

#include <cctype>
#include <functional>
#include <set>

#include "engine/Context.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuButtonWebLink.h"
#include "game/frontend/MenuKeyBinding.h"
#include "game/frontend/MenuTextEntry.h"

namespace {

// Every object below `node`, each before its own children, in child order.
void forEachBelow(KezBase* node, const std::function<void(KezBase*)>& visit) {
  for (KezBase* child = node->firstKezChild(); child; child = child->nextKezSibling()) {
    visit(child);
    forEachBelow(child, visit);
  }
}

}  // namespace

void assignMenuHotkeys(Context* screen) {
  if (!screen) return;
  bool typing = false;
  forEachBelow(screen, [&](KezBase* o) {
    // Once true it stays true; the walk still visits the remaining objects.
    typing = typing || dynamic_cast<MenuKeyBinding*>(o) || dynamic_cast<MenuTextEntry*>(o);
  });
  std::set<char> taken;
  forEachBelow(screen, [&](KezBase* o) {
    MenuButton* button = dynamic_cast<MenuButton*>(o);
    if (!button) return;
    // Cleared for every button, so a button skipped below ends with no hotkey.
    button->hotkey = 0;
    if (typing || dynamic_cast<MenuButtonWebLink*>(button) || button->caption.empty()) return;
    const unsigned char first = static_cast<unsigned char>(button->caption[0]);
    // Keeps to ASCII, whatever else the locale's isalnum would accept.
    if (first >= 0x80 || !std::isalnum(first)) return;
    const char key = char(std::tolower(first));
    // For example, if "Save" and "Settings" both want 's', the one visited first gets it and the
    // other gets none.
    if (!taken.insert(key).second) return;
    button->hotkey = key;
  });
}
