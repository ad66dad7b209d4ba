/*
 * Builds and runs the Hall of Fame page. The constructor places OK and a row of three buttons
 * relative to half the view size. Each tick first stores the pulsing highlight colour, then
 * handles reset and upload. Each render draws the children, then ten rows read straight from the
 * configuration's hall of fame, with each column's text made by the static helpers.
 */
#include "game/frontend/ContextHighScores.h"

#include <cmath>
#include <cstring>

#include "engine/ContextManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezMath.h"
#include "game/core/Global.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/frontend/ContextScoreUpload.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/HTTPfile.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuButtonWebLink.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/frontend/MenuScreens.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/TextLabel.h"

namespace {

constexpr int32_t HIGH_SCORES_TEXT_TITLE = 102;
constexpr int32_t TEXT_UPLOAD = 105;      // and its help, 106
constexpr int32_t TEXT_WORLD_WIDE = 112;  // and its help, 113
constexpr int32_t TEXT_RESET = 116;       // and its help, 117
constexpr int32_t TEXT_WIN = 118;

// Reads the global table on each call, so a reset shows in the next frame; there is no range
// check, so i must be 0 to HALL_OF_FAME_SIZE - 1.
const HighScoreEntry& entry(int i) { return global->configuration.hallOfFame[i]; }

}  // namespace

ContextHighScores::ContextHighScores() {
  bDeleteWhenFinished = 1;
  background = global->menuBackground;
  // Halved as integers before the conversion: a width of 801 gives 400.
  const float w2 = float(viewWidth() / 2), h2 = float(viewHeight() / 2);

  append(newMenuTitle(HIGH_SCORES_TEXT_TITLE));
  auto* ok = new MenuButtonBack(0.0f, 50.0f - h2, 0.0f, menuText(TEXT_OK), "");
  ok->setValue(128);
  append(ok);
  // The three buttons share a row 125 below the top: one 144 in from the left edge, one centred,
  // one 144 in from the right.
  worldWideButton = new MenuButtonWebLink(144.0f - w2, h2 - 125.0f, 0.0f, menuText(TEXT_WORLD_WIDE),
                                          menuText(TEXT_WORLD_WIDE + 1));
  worldWideButton->url = "http://" + HTTPfile::webServerHost() + WORLD_WIDE_PATH;
  append(worldWideButton);
  uploadButton = new MenuButton(0.0f, h2 - 125.0f, 0.0f, menuText(TEXT_UPLOAD), menuText(TEXT_UPLOAD + 1));
  append(uploadButton);
  resetButton = new MenuButton(w2 - 144.0f, h2 - 125.0f, 0.0f, menuText(TEXT_RESET), menuText(TEXT_RESET + 1));
  append(resetButton);
  assignMenuHotkeys(this);
}

uint32_t ContextHighScores::highlightAt(double time) {
  uint32_t colour = 0;
  // The sine is mapped from -1..1 to 0..1: at time 0 the colour is halfway, and one full pulse
  // takes 2π/16, about 0.39 s.
  return interpolateColor(colour, HIGHLIGHT_FROM, HIGHLIGHT_TO, float((std::sin(time * 16.0) + 1.0) * 0.5));
}

void ContextHighScores::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  highlightColour = highlightAt(time);
  if (resetButton->wasClicked()) {
    playMenuSound("messageBeep");
    global->configuration.resetHighScores();
    // -1 leaves no row highlighted, since highlightedRow then returns -1.
    global->profiles.lastHallOfFameRank = -1;
  }
  // The cast gives both branches of the conditional one pointer type.
  if (uploadButton->wasClicked())
    global->contextManager->push(global->configuration.networkConfigured ? static_cast<Context*>(new ContextScoreUpload())
                                                                         : newContextNetWizard());
}

int ContextHighScores::highlightedRow() {
  const int32_t rank = global->profiles.lastHallOfFameRank;
  // A rank of -1, or one past the table, matches no row index.
  return rank >= 0 && rank < Configuration::HALL_OF_FAME_SIZE ? rank : -1;
}

std::string ContextHighScores::nameText(int i) {
  const char* name = entry(i).name;
  // strnlen stops at the field size, so a name that fills the field with no terminator is still
  // cut at NAME_SIZE bytes.
  const size_t length = strnlen(name, HighScoreEntry::NAME_SIZE);
  return length ? std::string(name, length) : std::string("...");
}

std::string ContextHighScores::stageText(int i) {
  const int32_t stage = entry(i).stage;
  return stage == STAGE_WON ? std::string(menuText(TEXT_WIN)) : Kez::format("%d", int(stage));
}

std::string ContextHighScores::scoreText(int i) { return formatNumberGrouped(entry(i).score); }

void ContextHighScores::renderContents() {
  Context::renderContents();
  FontQuad* font = menuFont("fontMedium");
  const int highlighted = highlightedRow();
  for (int i = 0; i < Configuration::HALL_OF_FAME_SIZE; ++i) {
    // Rows go down 30 at a time: row 0 at 110, row 9 at -160.
    const float y = float(110 - 30 * i);
    const uint32_t colour = i == highlighted ? highlightColour : 0xFFFFFFFF;
    // Flags 0 leave the name left-aligned at -250; stage and score are right-aligned at 0 and 250.
    font->drawTextAt(-250.0f, y, 0.0f, colour, 0, nameText(i).c_str());
    font->drawTextAt(0.0f, y, 0.0f, colour, FontQuad::RIGHT, stageText(i).c_str());
    font->drawTextAt(250.0f, y, 0.0f, colour, FontQuad::RIGHT, scoreText(i).c_str());
  }
}
