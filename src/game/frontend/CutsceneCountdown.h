#pragma once
#include "game/frontend/CutsceneStationSign.h"

// The last break's close: the finished enemy station left of the view with
// its "grand opening" sign, to the enemy's music; the camera glides there in
// 10 s and the narrator urges the hero home. Covered at 45 s (the music
// fading), over at 47 s.
class CutsceneCountdown : public CutsceneStationSign {
 public:
  CutsceneCountdown();
  static const Layout LAYOUT;
};
