#pragma once
#include <string>

#include "engine/Context.h"

class MenuButton;
class TextLabel;

// "Enter your name:": a box over the screen below it in which the name of a
// new profile is typed, centred, with a blinking caret, and confirmed by OK or
// Enter. Confirming creates the profile and makes it current (nothing is
// created when every slot is in use), switches the in-game help on and closes
// the box. It has no cancel: Escape does nothing and the box stays until a
// name is confirmed. Made for one use.
class ContextNewPlayer : public Context {
 public:
  ContextNewPlayer();

  void tickContents(double time, double dt) override;
  // The screen below, then the box.
  void renderContents() override;

  // The characters a name may hold: "!" to "}" but the grave accent, and the space.
  static bool isAllowed(char c);
  static constexpr size_t MAX_LENGTH = 15;

  MenuButton* okButton = nullptr;  // a child
  TextLabel* nameLabel = nullptr;  // a child
  std::string name;
};
