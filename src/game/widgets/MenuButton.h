#pragma once
#include "game/widgets/MenuItem.h"

// The standard push button: fires on a mouse press while the pointer is over
// it (or while it is forced highlighted) and on its hotkey, whether or not the
// pointer is over it. The hotkey is compared exactly with the character the
// first newly pressed key types, Shift applied: Shift+Y does not fire 'y'.
// While a widget that takes typed letters has the pointer, the hotkey rests
// (see MenuHotkeys.h).
class MenuButton : public MenuItem {
 public:
  // The "button" panel, 256 units wide, caption centred on it.
  MenuButton(float x, float y, float z, const std::string& caption, const std::string& helpText);

  void tick(double time, double dt) override;
  // Sets the clicked flag, applies the configuration when flagged and plays
  // "mouseClick". The button kinds that act by themselves override it.
  virtual void onClick();

  char hotkey = 0;  // 0: none
};
