/*
 * Lays out and draws the running game's heads-up display for the local player. tickContents moves
 * the gauges and notices, eases the shown score and ticks the message slots; renderContents then
 * draws from those members. The server skips both. HUD::side() places every panel, so one class
 * serves both screens of a two-player game. The scoreboard column turns by time alone, so each
 * machine keeps its own.
 */
#include "game/play/ContextGame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ErrorManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/ResourceManager.h"
#include "engine/Texture.h"
#include "game/play/GameController.h"
#include "game/core/GameObject.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/widgets/FrontendServices.h"
#include "game/play/GameDisplaySource.h"
#include "game/play/PlayCommon.h"
#include "game/widgets/HUD.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(ContextGame, "_eabb58a6", Context);

namespace {
// The scoreboard header adds scoreboardColumn to this id, so columns 0, 1 and 2 show texts 387,
// 388 and 389.
constexpr int32_t TEXT_SCORE = 387;  // "Score", then "Lives" and "Ping"
constexpr uint32_t SCORE_COLOUR = 0xFFFFFFFF;
constexpr uint32_t COUNTER_COLOUR = 0xC0FFFFFF;
constexpr uint32_t SCOREBOARD_COLOUR = 0x7F80C0FF;
constexpr uint32_t GAUGE_COLOUR = 0xFFFFFFFF;
constexpr uint32_t GAUGE_OVERHEATED_COLOUR = 0xFF808080;
constexpr float SCOREBOARD_NAME_WIDTH = 128.0f;
// The bit of kez->debugLevel that turns on the three progress lines.
constexpr int32_t DEBUG_PROGRESS = 0x100;

Texture* sheet(const char* name) {
  // A world without an engine (tools, tests) draws nothing.
  if (!kez || !kez->resourceManager) return nullptr;
  // A resource of another type than Texture is reported through KEZ_ERROR, and null is returned.
  auto* texture = dynamic_cast<Texture*>(kez->resourceManager->find(name, true));
  if (!texture) KEZ_ERROR(Kez::format("Resource '%s' is not a sprite sheet.", name));
  return texture;
}

// A ping in whole milliseconds; a value no clock can give shows as 0.
int32_t pingMilliseconds(float seconds) {
  // Example: 0.0425 s gives 42.5 ms, cut to 42. A negative ping gives 0, and the upper clamp keeps
  // the int conversion in range.
  const double ms = double(seconds) * 1000.0;
  return std::isfinite(ms) ? int32_t(std::clamp(ms, 0.0, 999999.0)) : 0;
}
}  // namespace

std::string ContextGame::scoreboardName(FontQuad* font, const std::string& name) {
  int32_t width = 0, height = 0;
  font->getTextSize(name.c_str(), nullptr, width, height);
  // The whole name is measured first and returned unchanged when it fits the 128-unit column.
  if (float(width) <= SCOREBOARD_NAME_WIDTH) return name;
  // Example: a 10-symbol name keeps 5 symbols, then gets "...". cut is a byte offset for substr,
  // moved one symbol per pass through nextChar and the increment, and the loop stops at the
  // string's end.
  const int32_t keep = FontQuad::countSymbols(name.c_str()) / 2;
  int32_t cut = 0;
  for (int32_t k = 0; k < keep && name[size_t(cut)]; ++k) {
    FontQuad::nextChar(name.c_str(), cut);
    ++cut;
  }
  return name.substr(0, size_t(cut)) + "...";
}

// The five slots stand at fixed heights, two of them measured from the bottom edge; the gauges
// take their sprite sheets, and the source is the standard GameDisplaySource.
ContextGame::ContextGame()
    : message1(menuFont("fontMedium"), 0.0f, 105.0f, 0.0f, true),
      message2(menuFont("fontLarge"), 0.0f, 50.0f, 0.0f, true),
      message3(menuFont("fontMedium"), 0.0f, 10.0f, 0.0f, true),
      message8(menuFont("fontSmall"), 0.0f, float(30 - viewHeight() / 2), 0.0f, true),
      message9(menuFont("fontSmall"), 0.0f, float(10 - viewHeight() / 2), 0.0f, true),
      heatGauge(sheet("hud"), -1, 3),
      bossBar(sheet("progressBoss"), 0, 1),
      source(GameDisplaySource::standard()) {
  // The slots are members: they live as long as the display.
  for (MessageDisplay* m : {&message1, &message2, &message3, &message8, &message9}) m->deleteWhenEmpty = 0;
  bossBar.setPosition(0.0f, float(viewHeight() / 2 - 15), 0.0f);
}

ContextGame::~ContextGame() = default;

ContextGame* ContextGame::current() {
  GameController* gc = GameController::current();
  return gc ? dynamic_cast<ContextGame*>(gc->hud.get()) : nullptr;
}

MessageDisplay* ContextGame::messenger(int32_t number) {
  switch (number) {
    case 1: return &message1;
    case 2: return &message2;
    case 3: return &message3;
    case 8: return &message8;
    case 9: return &message9;
    default: return nullptr;
  }
}

PlayerInfo* ContextGame::localPlayer() const {
  NetRole* role = currentRole();
  RootObject* root = RootObject::of(role);
  return root ? root->findLocalPlayerInfo() : nullptr;
}

// The eased score is floored and capped at the real one: easeScore aims 3 above the score, so
// without the cap the display would overshoot.
int64_t ContextGame::shownScoreValue(int32_t realScore) const {
  const double shown = std::floor(shownScore);
  return shown < double(realScore) ? int64_t(shown) : int64_t(realScore);
}

void ContextGame::tickContents(double time, double dt) {
  NetRole* role = currentRole();
  // The server's copy ticks nothing, not even its children.
  if (role && role->isServer) {
    // The server's copy of the game shows nothing.
    RoleFlagScope serverSide(role->bExecutesOnClient, 0);
    return;
  }
  Context::tickContents(time, dt);
  PlayerInfo* player = localPlayer();
  if (!player) return;
  const float side = HUD::side();
  const int32_t halfW = viewWidth() / 2, halfH = viewHeight() / 2;

  // Each column shows for three seconds: at 7.5 s, floor(2.5) = 2 gives COLUMN_PING.
  scoreboardColumn = int32_t(std::floor(time * 0.3333333333333333)) % 3;
  // The gauge sits 172 units in from the player's edge and 14 below the top, mirrored in x by
  // -side.
  heatGauge.setPosition(side * float(halfW - 172), float(halfH - 14), 0.0f);
  heatGauge.setScale(-side, 1.0f, 1.0f);
  placeNotices(time, dt, side);
  easeScore(player->score, dt);

  const PlayerObject* ship = player->getShip();
  // Without a ship the charge counts as full, so the gauge shows empty and the beep stays armed.
  const float charge = ship ? ship->heatLeft : 1.0f;
  heatGauge.setValue(1.0f - charge);
  heatGauge.colour = ship && ship->bOverheated ? GAUGE_OVERHEATED_COLOUR : GAUGE_COLOUR;

  // A total of zero or less leaves the bar at its last value and avoids dividing by zero.
  const int32_t total = source->bossHitPointsTotal();
  if (total > 0) bossBar.setValue(float(source->bossDamageDealt()) / float(total));

  // The beep sounds once when the charge falls below 0.15 and re-arms only after it climbs above
  // 0.3, so a charge that hovers near 0.15 does not beep every tick.
  if (charge > OVERHEAT_REARM) overheatArmed = 1;
  if (charge < OVERHEAT_BEEP && overheatArmed) {
    GameObject::playSoundFlat(GameObject::findSound("overheatBeep"));
    overheatArmed = 0;
  }
  for (MessageDisplay* m : {&message1, &message2, &message3, &message8, &message9}) m->tick(time, dt);
}

// Stacks the first five notices downwards from 50 units under the top edge at the player's side,
// ticks only those, and scrolls the list once the oldest has stayed past NOTICE_HOLD.
void ContextGame::placeNotices(double time, double dt, float side) {
  const float x = side * float(viewWidth() / 2);
  const float y0 = float(viewHeight() / 2) + std::trunc(bonusScroll) - 50.0f;
  int n = 0;
  for (KezBase* k = bonusList.firstKezChild(); k && n < MAX_NOTICES_SHOWN; k = k->nextKezSibling(), ++n) {
    if (auto* notice = dynamic_cast<HUD*>(k)) notice->anchor = Vector3(x, y0 - NOTICE_SPACING * float(n), 0.0f);
    k->tick(time, dt);
  }
  KezBase* oldest = bonusList.firstKezChild();
  // Example: at 30 units a second the scroll passes NOTICE_SPACING after about a second; then the
  // oldest is unlinked and deleted, the scroll resets, and the next notice takes its place.
  if (!oldest || oldest->timeInState <= NOTICE_HOLD) return;
  bonusScroll += float(dt * NOTICE_SCROLL_RATE);
  if (bonusScroll > NOTICE_SPACING) {
    bonusScroll = 0.0f;
    bonusList.remove(oldest);
    delete oldest;
  }
}

void ContextGame::easeScore(int32_t score, double dt) {
  // Example: from 0, a new score of 100 aims at 103; after 0.625 s p is 0.5 and shown is 25.75,
  // and shown passes 100 once p squared passes 100/103, just before the curve ends.
  const double target = double(score) + 3.0;
  // A changed score restarts the curve from the value now shown, so the display moves on without a
  // jump.
  if (target != shownScoreTarget) {
    shownScoreStart = shownScore;
    shownScoreTarget = target;
    shownScoreProgress = 0.0;
  }
  // Progress grows by dt / 1.25 and stops at 1.
  shownScoreProgress = std::min(1.0, shownScoreProgress + dt / SCORE_EASING);
  const double p = shownScoreProgress;
  shownScore = shownScoreStart + (shownScoreTarget - shownScoreStart) * p * p;
}

void ContextGame::renderContents() {
  NetRole* role = currentRole();
  if (role && role->isServer) {
    RoleFlagScope serverSide(role->bExecutesOnClient, 0);
    return;
  }
  Context::renderContents();
  PlayerInfo* player = localPlayer();
  if (!player) return;
  const float side = HUD::side();
  const float halfW = float(viewWidth() / 2), halfH = float(viewHeight() / 2);
  FontQuad* small = menuFont("fontSmall");
  FontQuad* medium = menuFont("fontMedium");

  // Notices whose timeInState is still 0 are not drawn; placeNotices ticks only the first five.
  for (KezBase* k = bonusList.firstKezChild(); k; k = k->nextKezSibling())
    if (k->timeInState != 0.0) k->render();

  // One Renderable draws both panels: first the player panel at the top corner, mirrored in x by
  // -side, then the counter panel at the bottom.
  Renderable panel;
  panel.bSkipVisibility = 1;
  const Vector3 panelAt(side * halfW, halfH, 0.0f), mirrored(-side, 1.0f, 1.0f);
  panel.setTransform(menuSprite("hud:0"), &panelAt, nullptr, &mirrored);
  panel.draw();

  // The score is right-aligned when side is negative and left-aligned otherwise.
  const std::string score = formatNumberGrouped(shownScoreValue(player->score));
  medium->drawTextAt(side * halfW - 95.0f * side, halfH - 2.0f, 0.0f, SCORE_COLOUR,
                     side < 0.0f ? FontQuad::RIGHT : 0u, score.c_str());
  heatGauge.draw();

  // The boss bar and its percentage are drawn only where side is negative and the source reports
  // the last wave; a value of 0.256 shows as 25.6%.
  if (side < 0.0f && source->isLastWave()) {
    bossBar.draw();
    if (bossBar.value > 0.0f) {
      const Vector3* at = bossBar.getPosition();
      small->drawTextAt(at->x, at->y, at->z, SCORE_COLOUR, FontQuad::CENTER_X | FontQuad::CENTER_Y,
                        Kez::format("%.1lf%%", double(bossBar.value) * 100.0).c_str());
    }
  }

  const float panelX = side * (halfW + 66.0f);
  const Vector3 countersAt(panelX, -halfH, 0.0f), unmirrored(1.0f, 1.0f, 1.0f);
  panel.setTransform(menuSprite(side < 0.0f ? "hud:1" : "hud:2"), &countersAt, nullptr, &unmirrored);
  panel.draw();
  // For side 0 or above the counters start 301 units further left. Lives, missiles, weapon level
  // and food then stand 40 units apart from bx + 96.
  const float bx = panelX + (side < 0.0f ? 0.0f : -301.0f), by = -halfH + 6.0f;
  const int32_t counters[4] = {player->lives, player->missiles, source->weaponLevel(player->getShip()),
                               player->food};
  for (int i = 0; i < 4; ++i)
    small->drawTextAt(bx + 96.0f + 40.0f * float(i), by, 0.0f, COUNTER_COLOUR, FontQuad::BOTTOM,
                      Kez::format("%d", int(counters[i])).c_str());

  // Only network games list every player: local and two-player games show no scoreboard.
  if (role && role->gameType != NetRole::GAME_LOCAL && role->gameType != NetRole::GAME_TWO_PLAYERS) {
    RootObject* root = RootObject::of(role);
    if (root) drawScoreboard(root->firstPlayer(), root->countPlayers());
  }
  if (kez && (kez->debugLevel & DEBUG_PROGRESS)) drawDebugLines();
  if (side < 0.0f)
    for (MessageDisplay* m : {&message1, &message2, &message3, &message8, &message9}) m->render();
}

void ContextGame::drawScoreboard(PlayerInfo* first, int32_t count) {
  const float halfW = float(viewWidth() / 2), halfH = float(viewHeight() / 2);
  FontQuad* small = menuFont("fontSmall");
  Renderable board;
  board.bSkipVisibility = 1;
  // The board's sprite moves down 20 units for each player, plus 20 for the header.
  const Vector3 at(halfW - 210.0f, halfH - 20.0f * float(count) - 20.0f, 0.0f);
  board.setTransform(menuSprite("scoreboard:0"), &at, nullptr, nullptr);
  board.draw();

  float y = halfH - 2.0f;
  small->drawTextAt(halfW - 201.0f, y, 0.0f, SCOREBOARD_COLOUR, 0, menuText(TEXT_SCORE + scoreboardColumn));
  // Rows follow the root's player list, 20 units apart: the name at the left and the column's
  // value right-aligned at the edge.
  for (PlayerInfo* p = first; p; p = RootObject::nextPlayer(p)) {
    y -= 20.0f;
    small->drawTextAt(halfW - 201.0f, y, 0.0f, SCOREBOARD_COLOUR, 0, scoreboardName(small, p->name).c_str());
    std::string value;
    switch (scoreboardColumn) {
      case COLUMN_SCORE: value = formatNumberGrouped(p->score); break;
      case COLUMN_LIVES: value = Kez::format("%d", int(p->lives)); break;
      default: value = Kez::format("%dms", int(pingMilliseconds(p->ping))); break;
    }
    small->drawTextAt(halfW - 1.0f, y, 0.0f, SCOREBOARD_COLOUR, FontQuad::RIGHT, value.c_str());
  }
}

// Draws three centred lines near the top from the source: planet and wave with their fractions as
// percentages, then the wave within the planet.
void ContextGame::drawDebugLines() {
  FontQuad* small = menuFont("fontSmall");
  const std::string lines[3] = {
      Kez::format("planet %d (%.2lf%%)", int(source->planet()), source->planetFraction() * 100.0),
      Kez::format("wave %d (%.2lf%%)", int(source->stage()), source->stageFraction() * 100.0),
      Kez::format("waveInPlanet %d", int(source->waveInPlanet())),
  };
  for (int i = 0; i < 3; ++i)
    small->drawTextAt(0.0f, 290.0f - 20.0f * float(i), 0.0f, 0xFFFFFFFF, FontQuad::CENTER_X, lines[i].c_str());
}
