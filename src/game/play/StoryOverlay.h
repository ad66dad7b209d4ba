#pragma once
#include <cstdint>

#include "game/play/ContextOverlay.h"

// The overlay of story scenes a game opens between its stages, as the game
// sees it: made empty, told its type through a remote call, then registered,
// activated and shared through the root like any overlay. The scenes live in
// the screens' layer, which supplies the overlay and sets `make` when the
// program loads. Not registered itself: the overlay's class record is the
// one of the class that implements it.
class StoryOverlay : public ContextOverlay {
 public:
  // Remote call (server and every client): the stack's type.
  virtual void rpcSetType(int32_t newType) = 0;

  // A new, empty overlay; null until the screens' layer sets it.
  static inline StoryOverlay* (*make)() = nullptr;
};
