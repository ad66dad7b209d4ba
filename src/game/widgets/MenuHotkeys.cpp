/*
 * Walks a screen's object tree depth first and assigns button hotkeys in three passes. The first
 * pass clears every button's key. The second lets forward buttons pick, and the third serves the
 * rest, with one set of taken keys shared by the last two. menuLettersTaken climbs from a widget
 * to its screen and reports whether any key row, country chooser or enabled text field there is
 * highlighted or under the pointer.
 */
#include "game/widgets/MenuHotkeys.h"

#include <cctype>
#include <functional>
#include <set>

#include "engine/Context.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuButtonWebLink.h"
#include "game/widgets/MenuCountry.h"
#include "game/widgets/MenuKeyBinding.h"
#include "game/widgets/MenuTextEntry.h"

namespace {

// The glyph code that ends the caption of a page's forward button ("Next").
constexpr char FORWARD_GLYPH = 0x07;

// Every object below `node`, each before its own children, in child order.
void forEachBelow(KezBase* node, const std::function<void(KezBase*)>& visit) {
  for (KezBase* child = node->firstKezChild(); child; child = child->nextKezSibling()) {
    visit(child);
    forEachBelow(child, visit);
  }
}

bool isForward(const MenuButton* button) {
  return !button->caption.empty() && button->caption.back() == FORWARD_GLYPH;
}

}  // namespace

void assignMenuHotkeys(Context* screen, HotkeyCase letterCase) {
  if (!screen) return;
  std::set<char> taken;
  auto give = [&](MenuButton* button) {
    // Web links and empty captions keep the cleared key of 0.
    if (dynamic_cast<MenuButtonWebLink*>(button) || button->caption.empty()) return;
    const unsigned char first = static_cast<unsigned char>(button->caption[0]);
    // The test on bytes below 0x80 keeps accented letters out, whatever isalnum says about them in
    // the current locale.
    if (first >= 0x80 || !std::isalnum(first)) return;
    const char key = char(letterCase == HotkeyCase::UPPER ? std::toupper(first) : std::tolower(first));
    // insert returns false for a key already held. With "Options" and then "Online", only the
    // first one visited gets O.
    if (taken.insert(key).second) button->hotkey = key;
  };
  forEachBelow(screen, [&](KezBase* o) {
    if (auto* button = dynamic_cast<MenuButton*>(o)) button->hotkey = 0;
  });
  forEachBelow(screen, [&](KezBase* o) {
    auto* button = dynamic_cast<MenuButton*>(o);
    if (button && isForward(button)) give(button);
  });
  forEachBelow(screen, [&](KezBase* o) {
    auto* button = dynamic_cast<MenuButton*>(o);
    if (button && !isForward(button)) give(button);
  });
}

bool menuLettersTaken(KezBase* widget) {
  KezBase* screen = widget;
  while (screen && !dynamic_cast<Context*>(screen) && screen->kezParent()) screen = screen->kezParent();
  if (!screen) return false;
  const Vector3 pointer = menuMouse();
  bool taken = false;
  forEachBelow(screen, [&](KezBase* o) {
    // Once a match is found, the walk still visits the remaining objects but does nothing with
    // them.
    if (taken) return;
    if (!dynamic_cast<MenuKeyBinding*>(o) && !dynamic_cast<MenuTextEntry*>(o) && !dynamic_cast<MenuCountry*>(o))
      return;
    // The same test the widget makes for itself this frame (a disabled text
    // field takes nothing).
    auto* item = static_cast<MenuItem*>(o);
    if (dynamic_cast<MenuTextEntry*>(o) && item->disabled) return;
    taken = item->forceHighlight || item->containsPoint(pointer);
  });
  return taken;
}
