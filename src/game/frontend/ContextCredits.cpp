/*
 * Sets up the credits screen. It is deleted when done, can be skipped and runs for DURATION over
 * the shared menu backdrop. It shows a small right-aligned version label in the bottom-right
 * corner, and builds a credits roll at once as a child.
 */
#include "game/frontend/ContextCredits.h"

#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/frontend/ContextCreditsRoll.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/TextLabel.h"

ContextCredits::ContextCredits() {
  bDeleteWhenFinished = 1;
  bSkippable = 1;
  duration = DURATION;
  background = global->menuBackground;
  const std::string version = std::string("Qmxdemo v") + Kez::VERSION;
  versionLabel = new TextLabel(float(viewWidth() / 2 - 4), float(2 - viewHeight() / 2), 0.0f, version,
                               menuFont("fontTiny"), 0xFF0080FF);
  versionLabel->shadow = 0;
  versionLabel->textFlags = FontQuad::RIGHT | FontQuad::BOTTOM;
  append(versionLabel);
  roll = new ContextCreditsRoll();
  roll->buildRoll();
  append(roll);
}
