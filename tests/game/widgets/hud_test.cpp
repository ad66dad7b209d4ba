// The in-game display in a running game: the player's panel, score, gauge,
// counters and boss bar on the left, the second local player's mirrored
// panels on the right, the scoreboard of a network game, the bonus notices
// with their slide and scroll, the message slots and the overheat beep.
#include <cmath>
#include <string>
#include <vector>

#include "support/ScreenTestKit.h"
#include "engine/FontQuad.h"
#include "engine/Skin.h"
#include "game/play/GameController.h"
#include "engine/Renderable.h"
#include "game/widgets/ContextBackground.h"
#include "game/play/ContextGame.h"
#include "game/widgets/FrontendServices.h"
#include "game/play/GameDisplaySource.h"
#include "game/widgets/HUD.h"
#include "game/widgets/MessageDisplay.h"
#include "game/widgets/MessageText.h"
#include "support/LocalGame.h"

namespace {

// The sequencer's and the weapon's values as a test sets them.
class StandInSource : public GameDisplaySource {
 public:
  int32_t bossHitPointsTotal() const override { return total; }
  int32_t bossDamageDealt() const override { return dealt; }
  int32_t planet() const override { return 3; }
  int32_t stage() const override { return 27; }
  int32_t waveInPlanet() const override { return 6; }
  double stageFraction() const override { return 0.225; }
  double planetFraction() const override { return 0.1818; }
  bool isLastWave() const override { return lastWave; }
  int32_t weaponLevel(const PlayerObject*) const override { return 5; }

  int32_t total = 0;
  int32_t dealt = 0;
  bool lastWave = false;
};

class HudTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
    // The test's plain screen stays below the game.
    screen->bShowMousePointer = 0;
  }
  void TearDown() override {
    if (global && !game.closed() && local) {
      game.screens()->remove(local);
      delete local;
    }
    ScreenTest::TearDown();
  }
  // A game of `players` players at this computer (or on the network) whose
  // clients' displays (the sequencer's) read the test's source.
  void play(int gameType, int players, bool displays = true) {
    local = new LocalGame(gameType, players);
    local->bShowMousePointer = 0;
    game.screens()->push(local);
    ASSERT_TRUE(game.runUntil([&] { return flying(players - 1); }, 600));
    // The game's star backdrop is hidden: the pictures hold the displays alone.
    for (Client* c : local->clients)
      for (KezBase* f = RootObject::of(c)->getGameController()->getBackground()->firstKezChild(); f; f = f->nextKezSibling())
        if (auto* r = dynamic_cast<Renderable*>(f)) r->bHidden = 1;
    // The arrival rings are over: their burst would cover the display's corners.
    ASSERT_TRUE(game.runUntil([&] { return unshielded(); }, 600));
    if (!displays) return;
    for (Client* c : local->clients) attachDisplay(c);
  }
  void attachDisplay(Client* c) {
    GameController* gc = RootObject::of(c)->getGameController();
    ContextGame* d = gc->getHud();
    ASSERT_NE(d, nullptr);
    d->source = &source;
    shown.push_back(d);
  }
  bool flying(int i) {
    for (Client* c : local->clients) {
      PlayerObject* s = local->ship(c, i);
      if (!s || s->state != PlayerObject::STATE_FLYING) return false;
    }
    return true;
  }
  bool unshielded() {
    for (Client* c : local->clients)
      for (size_t i = 0; i < local->clients.size(); ++i)
        if (PlayerObject* s = local->ship(c, int(i)); s && s->attachments.get() && s->attachments.get()->firstChild)
          return false;
    return true;
  }
  PlayerInfo* player(int client) { return local->player(local->clients[size_t(client)], client); }
  PlayerObject* ship(int client) { return local->ship(local->clients[size_t(client)], client); }
  ContextGame* display(int client) { return shown[size_t(client)]; }
  int soundsNamed(const std::string& name) const {
    int n = 0;
    for (const GameHarness::SoundStart& s : game.soundsStarted()) n += s.name == name;
    return n;
  }
  // Lit pixels of the picture whose red, green and blue are all at least `level`.
  static int whiteAround(const Picture& p, int x, int y, int w, int h, uint32_t level) {
    int n = 0;
    for (int dy = -h; dy <= h; ++dy)
      for (int dx = -w; dx <= w; ++dx) {
        uint32_t c = p.at(x + dx, y + dy);
        n += ((c >> 16) & 0xFF) >= level && ((c >> 8) & 0xFF) >= level && (c & 0xFF) >= level;
      }
    return n;
  }

  LocalGame* local = nullptr;
  StandInSource source;
  std::vector<ContextGame*> shown;
};

TEST_F(HudTest, LeftPanelCountsTheScoreUpAndShowsGaugeCountersAndTheBossBar) {
  play(NetRole::GAME_LOCAL, 1);
  ContextGame* d = display(0);
  PlayerInfo* p = player(0);
  p->score = 12345;
  p->lives = 3;
  p->missiles = 7;
  p->food = 12;
  source.total = 1000;
  source.dealt = 376;
  source.lastWave = true;
  // The score counts up over the easing time, never past the real score,
  // and stops on it exactly.
  std::vector<int64_t> seen;
  for (int f = 0; f < 120; ++f) {
    game.runFrames(1);
    seen.push_back(d->shownScoreValue(p->score));
    ASSERT_LE(seen.back(), 12345);
  }
  EXPECT_LT(seen[10], 2000);
  EXPECT_GT(seen[50], 2000);
  EXPECT_LT(seen[50], 12345);
  EXPECT_EQ(seen.back(), 12345);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FLOAT_EQ(d->bossBar.value, 0.376f);

  // A wave without bosses leaves the bar as it was.
  source.total = 0;
  game.runFrames(2);
  EXPECT_FLOAT_EQ(d->bossBar.value, 0.376f);

  ship(0)->heatRecovery = 0.0f;
  ship(0)->heatLeft = 0.4f;
  game.runFrames(1);
  EXPECT_FLOAT_EQ(d->heatGauge.value, 0.6f);
  EXPECT_EQ(d->heatGauge.colour, 0xFFFFFFFFu);
  ship(0)->bOverheated = 1;
  game.runFrames(1);
  EXPECT_EQ(d->heatGauge.colour, 0xFF808080u);
  ship(0)->bOverheated = 0;

  std::string shot = shotNext("hud-left.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  // The panel at the top-left corner with the score right-aligned at x -305.
  EXPECT_GT(litAround(picture, -330, 285, 60, 12), 300);
  EXPECT_GT(whiteAround(picture, -335, 288, 30, 8, 200), 20);
  // The boss bar at the top centre with its percentage.
  EXPECT_GT(litAround(picture, 0, 285, 100, 6), 500);
  EXPECT_GT(whiteAround(picture, 0, 285, 20, 6, 200), 10);
  // The counter panel at the bottom-left with four numbers.
  EXPECT_GT(litAround(picture, -300, -290, 80, 8), 300);
  for (int x : {-370, -330, -290, -250}) EXPECT_GT(whiteAround(picture, x + 5, -288, 6, 6, 150), 3) << x;
  // The top-right corner holds nothing of the display.
  EXPECT_EQ(litAround(picture, 330, 285, 60, 12), 0);
}

TEST_F(HudTest, SecondPlayerAtOneComputerHasMirroredPanelsOnTheRightAndNoBossBarOrMessages) {
  play(NetRole::GAME_TWO_PLAYERS, 2, false);
  ASSERT_TRUE(local->clients[1]->bSecondLocalPlayer);
  attachDisplay(local->clients[1]);
  ContextGame* d = display(0);
  player(1)->score = 4321;
  source.total = 100;
  source.dealt = 50;
  source.lastWave = true;
  d->message2.showMessage("Prologue", 3.0);
  game.runFrames(120);
  EXPECT_EQ(d->shownScoreValue(player(1)->score), 4321);
  EXPECT_NE(d->message2.firstChild, nullptr);  // ticked, yet not drawn

  std::string shot = shotNext("hud-right.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  EXPECT_GT(litAround(picture, 330, 285, 60, 12), 300);
  EXPECT_GT(whiteAround(picture, 335, 288, 30, 8, 200), 20);  // the score, left-aligned at x 305
  EXPECT_GT(litAround(picture, 300, -290, 80, 8), 300);
  // The left panels are the first player's own display (the game's).
  EXPECT_GT(litAround(picture, -330, 285, 60, 12), 300);
  EXPECT_GT(litAround(picture, -300, -290, 80, 8), 300);
  EXPECT_EQ(litAround(picture, 0, 285, 100, 6), 0);  // no boss bar
  EXPECT_EQ(litAround(picture, 0, 60, 150, 25), 0);  // no message
}

TEST_F(HudTest, ScoreboardOfANetworkGameCyclesItsColumnAndShortensLongNames) {
  play(NetRole::GAME_LAN, 3, false);
  attachDisplay(local->clients[0]);
  ContextGame* d = display(0);
  // A name of twenty of the widest letter does not fit the column.
  const char* names[3] = {"Ann", "WWWWWWWWWWWWWWWWWWWW", "Cy"};
  for (int i = 0; i < 3; ++i) local->player(local->clients[0], i)->name = names[i];
  EXPECT_EQ(std::string(names[1]).size(), 20u);
  FontQuad* small = menuFont("fontSmall");
  EXPECT_EQ(ContextGame::scoreboardName(small, names[1]), "WWWWWWWWWW...");
  EXPECT_EQ(ContextGame::scoreboardName(small, "Cy"), "Cy");

  // The column follows the display's clock: score, lives, ping, every 3 s.
  bool columns[3] = {};
  for (int f = 0; f < 450; ++f) {
    game.runFrames(1);
    ASSERT_EQ(d->scoreboardColumn, int32_t(std::floor(d->time / 3.0)) % 3) << d->time;
    columns[d->scoreboardColumn] = true;
  }
  EXPECT_TRUE(columns[0] && columns[1] && columns[2]);
  game.runUntil([&] { return d->scoreboardColumn == ContextGame::COLUMN_SCORE; }, 600);
  std::string shot = shotNext("hud-scoreboard.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  // The board in the top-right corner, nothing below it.
  EXPECT_GT(litAround(picture, 300, 260, 90, 30), 2000);
  EXPECT_EQ(litAround(picture, 300, 180, 90, 20), 0);
}

TEST(ScoreboardName, CutsBetweenSymbolsNeverInsideAnEscape) {
  GameHarness game;
  game.start();
  loadMenuResources();
  FontQuad* small = menuFont("fontSmall");
  // A wide letter, twelve three-byte symbols and twelve wide letters: the
  // first twelve symbols are kept whole (half the bytes would cut an escape).
  std::string name = "W";
  for (int i = 0; i < 12; ++i) name += "\xFF\x81\x82";
  name += std::string(12, 'W');
  int32_t width = 0, height = 0;
  small->getTextSize(name.c_str(), nullptr, width, height);
  ASSERT_GT(width, 128);
  EXPECT_EQ(ContextGame::scoreboardName(small, name), name.substr(0, 1 + 3 * 11) + "...");
}

TEST_F(HudTest, OverheatBeepsOncePerFallAndRearmsOnlyAboveThreeTenths) {
  play(NetRole::GAME_LOCAL, 1);
  PlayerObject* s = ship(0);
  s->heatRecovery = 0.0f;
  struct Step {
    float charge;
    int beeps;  // beeps so far
  } steps[] = {{0.5f, 0}, {0.3f, 0}, {0.14f, 1}, {0.1f, 1}, {0.25f, 1}, {0.1f, 1}, {0.31f, 1}, {0.16f, 1}, {0.1f, 2}};
  const int before = soundsNamed("overheatBeep");
  for (const Step& step : steps) {
    s->heatLeft = step.charge;
    game.runFrames(2);
    EXPECT_EQ(soundsNamed("overheatBeep") - before, step.beeps) << step.charge;
  }
}

TEST_F(HudTest, SixNoticesFiveShownThirtyApartThenTheListScrollsAndTheOldestGoes) {
  play(NetRole::GAME_LOCAL, 1);
  ContextGame* d = display(0);
  // Bonuses of this machine's player reach its display as notices.
  global->netRole = local->server;
  PlayerInfo* onServer = local->player(local->server, 0);
  for (int i = 0; i < 3; ++i) onServer->giveBonus(9, 10 + i);
  onServer->giveBonus(1, 0);
  onServer->giveBonus(4, 2);
  onServer->giveBonus(11, 3);
  global->netRole = nullptr;
  ASSERT_TRUE(game.runUntil([&] { return d->bonusList.count() == 6; }, 50));
  std::vector<HUD*> notices;
  for (KezBase* k = d->bonusList.firstKezChild(); k; k = k->nextKezSibling()) notices.push_back(dynamic_cast<HUD*>(k));
  ASSERT_EQ(notices.size(), 6u);
  EXPECT_EQ(notices[0]->nameText, "Clean sweep");
  EXPECT_EQ(notices[0]->valueText, "500");
  EXPECT_EQ(notices[0]->colour, 0x8000FF00u);
  EXPECT_EQ(notices[3]->nameText, "Extra life!");
  EXPECT_EQ(notices[4]->nameText, "Laser Cannon");
  EXPECT_EQ(notices[5]->valueText, "(\x08" "3)");
  game.runFrames(1);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(notices[size_t(i)]->anchor.x, -400.0f);
    EXPECT_EQ(notices[size_t(i)]->anchor.y, 250.0f - 30.0f * float(i)) << i;
    EXPECT_GT(notices[size_t(i)]->timeInState, 0.0);
  }
  EXPECT_EQ(notices[5]->timeInState, 0.0);  // waits unseen

  // After 0.5 s they rest on their anchors; picture of the stack.
  game.runUntil([&] { return notices[0]->timeInState >= 0.5; }, 100);
  game.runFrames(1);
  EXPECT_EQ(notices[0]->position.x, -400.0f);
  std::string shot = shotNext("notices.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  for (int i = 0; i < 5; ++i) EXPECT_GT(litAround(picture, -300, 250 - 30 * i, 90, 8), 300) << i;
  EXPECT_EQ(litAround(picture, -300, 250 - 30 * 5, 90, 5), 0);

  // The oldest has shown for 1 s: 30 units of scroll in 1 s, then it goes.
  game.runUntil([&] { return notices[0]->timeInState > 1.0; }, 100);
  game.runFrames(1);
  EXPECT_GT(d->bonusScroll, 0.0f);
  const double scrollStart = notices[0]->timeInState;
  ASSERT_TRUE(game.runUntil([&] { return d->bonusList.count() == 5; }, 100));
  EXPECT_NEAR(notices[1]->timeInState - scrollStart, 1.0, 0.05);
  EXPECT_EQ(d->bonusScroll, 0.0f);
  EXPECT_EQ(d->bonusList.firstChild, notices[1]);
  game.runFrames(1);
  EXPECT_EQ(notices[1]->anchor.y, 250.0f);
  EXPECT_GT(notices[5]->timeInState, 0.0);
}

TEST(HudNotice, SlidesInFromBeyondTheEdgeInHalfASecond) {
  GameHarness game;
  game.start();
  loadMenuResources();
  loadStandInResources({"hud"});
  HUD notice("Charity", "", 0x80808080u);
  const float w = notice.image->width;
  notice.anchor = Vector3(-400.0f, 100.0f, 0.0f);
  struct Step {
    double dt;
    float outside;  // beyond the anchor, in panel widths
  } steps[] = {{0.0, 1.0f}, {0.25, 0.25f}, {0.25, 0.0f}, {1.0, 0.0f}};
  for (const Step& s : steps) {
    notice.tick(0.0, s.dt);
    EXPECT_FLOAT_EQ(notice.position.x, -400.0f - s.outside * w) << s.dt;
    EXPECT_EQ(notice.position.y, 100.0f);
    EXPECT_EQ(notice.scale.x, 1.0f);
  }
}

TEST(MessageSlots, ShowReplaceAndClear) {
  GameHarness game;
  game.start();
  loadMenuResources();
  FontQuad* font = menuFont("fontLarge");
  // Whole lines: a label that fades in and out around the duration.
  MessageDisplay line(font, 0.0f, 10.0f, 0.0f, false);
  line.showMessage("first", 3.0);
  line.showMessage("second", 3.0);  // two in a frame: only the second
  ASSERT_EQ(line.count(), 1u);
  auto* label = dynamic_cast<TextLabel*>(line.firstKezChild());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "second");
  EXPECT_EQ(label->duration, 4.0);
  EXPECT_EQ(label->fadeIn, 1.0);
  EXPECT_EQ(label->fadeOut, 1.0);
  EXPECT_EQ(label->textFlags, 9);
  EXPECT_EQ(label->shadow, 0);
  line.showMessage("", 3.0);
  EXPECT_EQ(line.firstChild, nullptr);
  // Text that holds no symbol: nothing, and no division by zero.
  MessageDisplay letters(font, 0.0f, 10.0f, 0.0f, true);
  letters.showMessage(std::string("\0x", 2), 3.0);
  EXPECT_EQ(letters.firstChild, nullptr);

  // A slot that deletes itself when empty does so at its first tick.
  KezBase holder;
  auto* lone = new MessageDisplay(font, 0.0f, 0.0f, 0.0f, true);
  holder.append(lone);
  holder.tick(0.0, 0.01);
  EXPECT_EQ(holder.firstChild, nullptr);

  // Letters: one per symbol, the accented one as base and accent with the
  // same timing, each a fifth of a second after the previous.
  letters.showMessage("Caf\xE9!", 4.0);
  std::vector<MessageText*> texts;
  for (KezBase* k = letters.firstKezChild(); k; k = k->nextKezSibling()) texts.push_back(dynamic_cast<MessageText*>(k));
  ASSERT_EQ(texts.size(), 6u);
  const double delays[6] = {0.0, 0.2, 0.4, 0.6, 0.6, 0.8};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(texts[i]->delay, delays[i]) << i;
    EXPECT_EQ(texts[i]->duration, 4.0);
  }
  EXPECT_EQ(texts[3]->image, font->symbolData[0xE9].pBaseQuad);
  EXPECT_EQ(texts[4]->image, font->symbolData[0xE9].pAccentQuad);
}

TEST(MessageSlots, LetterGrowsWithOvershootThenFadesAndGoes) {
  GameHarness game;
  game.start();
  loadMenuResources();
  FontQuad* font = menuFont("fontLarge");
  Skin* glyph = font->symbolData[int('A')].pBaseQuad;
  ASSERT_NE(glyph, nullptr);
  KezBase holder;
  auto* letter = new MessageText(glyph, Vector3(100.0f, 50.0f, 0.0f), 20.0f, 0.5, 2.0);
  holder.append(letter);
  struct Step {
    double at;
    float scale;
    uint32_t alpha;
  } steps[] = {{0.25, 0.0f, 255},     {0.5, 0.0f, 255},   {0.6667, 1.414f, 255}, {0.75, 1.0f, 255},
               {2.0, 1.0f, 255},      {2.375, 1.0f, 191}, {2.5, 1.0f, 0}};
  double now = 0.0;
  for (const Step& s : steps) {
    holder.tick(0.0, s.at - now);
    now = s.at;
    ASSERT_EQ(holder.firstChild, letter);
    EXPECT_NEAR(letter->scale.x, s.scale, 0.002) << s.at;
    EXPECT_NEAR(double(letter->colour >> 24), double(s.alpha), 1.0) << s.at;
    // Centred on its resting point whatever its size.
    EXPECT_NEAR(letter->position.x + glyph->width * letter->scale.x / 2.0f, 100.0f + glyph->width / 2.0f, 0.01);
    EXPECT_NEAR(letter->position.y, 50.0f + 20.0f * letter->scale.x, 0.01);
  }
  holder.tick(0.0, 0.01);
  EXPECT_EQ(holder.firstChild, nullptr);
}

TEST_F(HudTest, MessagesLetterByLetterInTheGame) {
  play(NetRole::GAME_LOCAL, 1);
  ContextGame* d = display(0);
  EXPECT_EQ(d->messenger(1), &d->message1);
  EXPECT_EQ(d->messenger(9), &d->message9);
  for (int n : {0, 4, 7, 10, -1}) EXPECT_EQ(d->messenger(n), nullptr) << n;
  d->message1.showMessage("En route to", 3.0);
  d->message2.showMessage("Caf\xE9 M\xFCller", 3.0);
  d->message9.showMessage("Press T to chat", 3.0);
  // The same word as the font draws it whole, to compare the accents.
  d->append(new TextLabel(0.0f, -60.0f, 0.0f, "Caf\xE9 M\xFCller", menuFont("fontLarge"), 0xFFFFFFFF));
  game.runFrames(100);
  std::string shot = shotNext("letters.bmp");
  game.runFrames(1);
  Picture picture(shot);
  ASSERT_TRUE(picture.ok);
  EXPECT_GT(whiteAround(picture, 0, 115, 80, 10, 200), 100);
  EXPECT_GT(whiteAround(picture, 0, 65, 120, 20, 200), 300);
  EXPECT_GT(whiteAround(picture, 0, -282, 80, 8, 200), 50);
}

TEST_F(HudTest, ShipSaysTextInItsBubbleBesideIt) {
  play(NetRole::GAME_LOCAL, 1, false);
  global->netRole = local->server;
  local->ship(local->server, 0)->rpcSay(0, "Hello there", 0.0f);
  global->netRole = nullptr;
  const int beeps = soundsNamed("speechBeep");
  ASSERT_TRUE(game.runUntil([&] { return ship(0)->speechBubble.timeLeft > 0.0; }, 20));
  PlayerObject* s = ship(0);
  EXPECT_EQ(s->speechBubble.lines, std::vector<std::string>{"Hello there "});
  EXPECT_EQ(s->speechBubble.autoDelete, 0);
  game.runFrames(1);
  EXPECT_EQ(soundsNamed("speechBeep"), beeps + 1);
  EXPECT_EQ(s->speechBubble.position.x, s->position.x + 10.0f);
  EXPECT_EQ(s->speechBubble.position.y, s->position.y + 10.0f);
  // Shown for its time, then hidden but kept for the next text.
  game.runFrames(200);
  EXPECT_LE(s->speechBubble.timeLeft, 0.0);
  EXPECT_EQ(s->speechBubble.lines.size(), 1u);
}

}  // namespace
