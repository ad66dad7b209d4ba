#pragma once
#include "game/frontend/CutsceneStationSign.h"

// Meanwhile at home, later: the enemy station almost complete, as in the
// construction scene but at its second stage and with other words. Covered
// at 43 s, over at 45 s; the chapter map's music plays on until the cover
// fades it.
class CutsceneAlmostComplete : public CutsceneStationSign {
 public:
  CutsceneAlmostComplete();
  static const Layout LAYOUT;
};
