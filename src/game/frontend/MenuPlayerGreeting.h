#pragma once
#include "engine/KezBase.h"

class TextLabel;

// The "Hello" line of the main menu with the hint under it: a press in the
// band of the greeting (200 units wide, 36 high, its top edge on the
// greeting's y) opens the player list. While the current profile slot is
// empty it opens the new-player screen and keeps the record's new-player
// flag up.
class MenuPlayerGreeting : public KezBase {
 public:
  MenuPlayerGreeting();

  void tick(double time, double dt) override;

  TextLabel* greetingLabel = nullptr;  // a child
};
