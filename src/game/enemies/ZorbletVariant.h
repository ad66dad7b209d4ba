#pragma once
#include "game/enemies/Zorblet.h"

// A zorblet that, whenever its path runs out, flies on its own towards a
// player's ship (a random player still in the game), or towards a random
// point of the field when there is none.
class ZorbletVariant : public Zorblet {
  KEZ_DECLARE_CLASS(ZorbletVariant)
 public:
  // The zorblet's tick; then, on the server with the queue empty, a new
  // flight at 100 units a second.
  void tick(double time, double dt) override;
};
