/*
 * Drives the start-game menu and the solo menu on the screen harness. Each test pushes a screen
 * with open, then acts on it with clicks, shifted hotkeys and frames. It checks which screen ends
 * up on top, the profile and configuration values, the log lines and saved pictures. GameStartTest
 * loads the world resources before each test, names the top screen as a short string and closes it
 * with closeTop. SoloMenuTest resets the profile with chosen saved-game flags, skill level and
 * unlock switch before opening the solo menu. Several tests loop over cases on one screen and rely
 * on closeTop returning to that screen between cases.
 */
#include "support/ScreenTestKit.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "engine/FontQuad.h"
#include "game/frontend/ContextCareerUpload.h"
#include "game/frontend/ContextDialog.h"
#include "game/frontend/ContextMedals.h"
#include "game/frontend/ContextNetGame.h"
#include "game/frontend/ContextNetManager.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/frontend/ContextSoloGame.h"
#include "game/frontend/ContextStartGame.h"
#include "game/frontend/ContextStatistics.h"
#include "game/frontend/ContextUnlockables.h"
#include "game/frontend/MenuButtonOpenHelp.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButtonSetValue.h"
#include "game/widgets/MenuToggle2.h"
#include "game/net/Packet.h"
#include "language/Language.h"
#include "platform/PlatformFile.h"

using namespace InputCodes;

namespace {

class GameStartTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadWorldResources();
  }
  // What the top screen is.
  std::string topKind() const {
    Context* top = game.screens()->getTop();
    if (!top) return "none";
    // screen is the harness's own screen; "test" means every screen opened above it has gone.
    if (top == screen) return "test";
    // The casts are tried in this order and the first match wins. Net manager and game settings
    // also carry their game type, and game settings the friends flag, so a case can tell "game
    // settings 3" from "game settings 3 friends".
    if (dynamic_cast<ContextStartGame*>(top)) return "game type";
    if (dynamic_cast<ContextSoloGame*>(top)) return "solo";
    if (dynamic_cast<ContextNetWizard*>(top)) return "wizard";
    if (dynamic_cast<ContextStatistics*>(top)) return "statistics";
    if (dynamic_cast<ContextCareerUpload*>(top)) return "career upload";
    if (dynamic_cast<ContextUnlockables*>(top)) return "unlockables";
    if (dynamic_cast<ContextMedals*>(top)) return "medals";
    if (auto* m = dynamic_cast<ContextNetManager*>(top)) return "net manager " + std::to_string(m->gameType);
    if (auto* g = dynamic_cast<ContextNetGame*>(top))
      return "game settings " + std::to_string(g->gameType) + (g->bFriendsGame ? " friends" : "");
    return "other";
  }
  void closeTop() {
    // The top screen is marked finished, and the two frames let it leave the stack, returning to
    // whatever lies beneath it.
    game.screens()->getTop()->bFinished = 1;
    game.runFrames(2);
  }
  // The labels after the title: one description per entry, in order.
  static std::vector<TextLabel*> descriptionsOf(ContextStartGame* menu) {
    std::vector<TextLabel*> labels;
    // Skips the first child and collects every TextLabel after it. The tests rely on these coming
    // in entry order.
    for (KezBase* child = menu->firstKezChild()->nextKezSibling(); child; child = child->nextKezSibling())
      if (auto* label = dynamic_cast<TextLabel*>(child)) labels.push_back(label);
    return labels;
  }
};

TEST_F(GameStartTest, GameTypeMenuShowsSixKindsWithSoloChosenAndNextOpensTheSoloMenu) {
  auto* menu = open(new ContextStartGame());
  game.runFrames(1);
  EXPECT_EQ(menu->entry, 0);
  // A 0 means no hotkey, so the second, fourth and fifth entries have none.
  const char keys[ContextStartGame::ENTRY_COUNT] = {'F', 0, 'I', 0, 0, 'P'};
  for (int k = 0; k < ContextStartGame::ENTRY_COUNT; ++k) {
    EXPECT_EQ(menu->entryButtons[k]->getPosition()->x, -200.0f);
    // Rows step 75 down from y 150, so the sixth entry sits at -225.
    EXPECT_EQ(menu->entryButtons[k]->getPosition()->y, float(150 - 75 * k));
    EXPECT_EQ(menu->entryButtons[k]->caption, menuText(124 + 2 * k));
    EXPECT_EQ(menu->entryButtons[k]->hotkey, keys[k]) << k;
  }
  EXPECT_EQ(menu->nextButton->hotkey, 'N');
  std::vector<std::string> labels = labelTexts(menu);
  // Seven labels: the title and one description for each of the six entries.
  ASSERT_EQ(labels.size(), 7u);
  EXPECT_EQ(labels[0], "Start Game");
  EXPECT_EQ(labels[2], "Two-player game on the same computer");

  // Moves the pointer to the corner, away from every button, before the picture is taken.
  pointAt(380, 280);
  game.runFrames(1);
  std::string shot = shotNext("gametype.bmp");
  game.runFrames(1);
  Picture p(shot);
  ASSERT_TRUE(p.ok);
  // The check mark in the first box only; captions right of the boxes,
  // descriptions below them; Cancel, Help and Next on the bottom row.
  auto mark = [&](int k) { return redAround(p, -200, 150 - 75 * k, 6, 6, 0x78); };
  EXPECT_GT(mark(0), 10);
  for (int k = 1; k < ContextStartGame::ENTRY_COUNT; ++k) EXPECT_EQ(mark(k), 0) << k;
  for (int k = 0; k < ContextStartGame::ENTRY_COUNT; ++k) {
    EXPECT_GT(litAround(p, -120, 150 - 75 * k, 40, 6), 20) << k;
    EXPECT_GT(litAround(p, -120, 135 - 75 * k, 40, 4), 5) << k;
  }
  // Cancel at -300, Help at 0 and Next at 300, all on y -250.
  for (int x : {-300, 0, 300}) EXPECT_GT(litAround(p, x, -250, 50, 10), 100) << x;
  // Each description 30 units right of its box and 15 below it.
  std::vector<TextLabel*> descriptions = descriptionsOf(menu);
  ASSERT_EQ(descriptions.size(), size_t(ContextStartGame::ENTRY_COUNT));
  for (int k = 0; k < ContextStartGame::ENTRY_COUNT; ++k) {
    // For entry 2, the box is at (-200, 0) and the description at (-170, -15).
    EXPECT_EQ(*descriptions[size_t(k)]->getPosition(), Vector3(-170.0f, float(135 - 75 * k), 0.0f)) << k;
    EXPECT_EQ(descriptions[size_t(k)]->text, menuText(125 + 2 * k));
  }

  // The shifted N is Next's upper-case hotkey; from the solo entry it opens the solo menu.
  pressShifted(DIK_N);
  EXPECT_EQ(topKind(), "solo");
  // Even the solo entry logs a net manager start, for game type 0.
  EXPECT_EQ(logLinesWith("ContextStartGame::tickContents(): Starting net manager"),
            std::vector<std::string>{"ContextStartGame::tickContents(): Starting net manager for gametype 0, bFriendsGame=0"});
  // Back in the game-type menu with its choice.
  closeTop();
  EXPECT_EQ(game.screens()->getTop(), menu);
  // Escape leaves the game-type menu and returns to the harness's screen.
  press(DIK_ESCAPE);
  EXPECT_EQ(topKind(), "test");
}

// A description hangs below its line from 30 units right of its box. In every
// language none of them reaches the view's right edge or a button of the
// bottom row (Cancel, Help, Next), but one: the screen's own layout puts the
// last description's top 10 units above the centre of the Help button, which
// stands in the middle of the bottom row, so at 800 x 600 its text runs under
// that button whatever the font or the button's image.
TEST_F(GameStartTest, NoDescriptionReachesTheBottomButtonsInAnyLanguageButTheLastUnderHelp) {
  for (int32_t lang = 0; lang < Language::LANGUAGE_MAX; ++lang) {
    SCOPED_TRACE(lang);
    // The language is set before the menu is built, so its texts are in that language.
    useLanguage(lang);
    ContextStartGame menu;
    std::vector<MenuButton*> bottomRow;
    // Every button below y -240 counts as the bottom row, and there must be exactly three.
    for (KezBase* child = menu.firstKezChild(); child; child = child->nextKezSibling())
      if (auto* button = dynamic_cast<MenuButton*>(child); button && button->getPosition()->y < -240.0f)
        bottomRow.push_back(button);
    ASSERT_EQ(bottomRow.size(), 3u);
    const std::vector<TextLabel*> descriptions = descriptionsOf(&menu);
    ASSERT_EQ(descriptions.size(), size_t(ContextStartGame::ENTRY_COUNT));
    for (size_t k = 0; k < descriptions.size(); ++k) {
      TextLabel* label = descriptions[k];
      int32_t w = 0, h = 0;
      // getTextSize fills w and h with the text's extent in the label's own font.
      label->font->getTextSize(label->text.c_str(), nullptr, w, h);
      const Vector3 at = *label->getPosition();
      // Positions are measured from the view's centre, so the right edge lies at half the view
      // width.
      EXPECT_LT(at.x + float(w), float(viewWidth() / 2)) << label->text;
      for (MenuButton* button : bottomRow) {
        // The one pair allowed to overlap: the last description and the Help button.
        if (k + 1 == descriptions.size() && dynamic_cast<MenuButtonOpenHelp*>(button)) continue;
        const Vector3 b = *button->getPosition();
        const Skin* plate = button->getImage();
        ASSERT_NE(plate, nullptr);
        // A label hangs down from its y, covering y - h to y, while a button covers its centre
        // plus and minus half its image. For the last entry, y = 135 - 75 * 5 = -240, only 10
        // above the row at -250, so it always crosses Help's rows.
        const bool acrossRows = at.y - float(h) < b.y + plate->height / 2.0f && at.y > b.y - plate->height / 2.0f;
        const bool acrossColumns = at.x < b.x + plate->width / 2.0f && at.x + float(w) > b.x - plate->width / 2.0f;
        EXPECT_FALSE(acrossRows && acrossColumns) << label->text << " / " << button->caption;
      }
    }
  }
}

TEST_F(GameStartTest, EachEntryLogsItsGameAndOpensItsScreenKeepingTheChoice) {
  // networkConfigured decides between the wizard and game settings for entries 2 to 4. Entries 3
  // and 4 both log game type 3 and differ only by bFriendsGame. Entry 1 opens game settings either
  // way, and entry 5 opens the net manager for game type 4.
  struct Case {
    int entry;
    bool networkConfigured;
    const char* logged;
    const char* opens;
  } cases[] = {
      {0, false, "gametype 0, bFriendsGame=0", "solo"},
      {1, false, "gametype 1, bFriendsGame=0", "game settings 1"},
      {2, false, "gametype 2, bFriendsGame=0", "wizard"},
      {3, false, "gametype 3, bFriendsGame=1", "wizard"},
      {4, false, "gametype 3, bFriendsGame=0", "wizard"},
      {5, false, "gametype 4, bFriendsGame=0", "net manager 4"},
      {1, true, "gametype 1, bFriendsGame=0", "game settings 1"},
      {2, true, "gametype 2, bFriendsGame=0", "game settings 2"},
      {3, true, "gametype 3, bFriendsGame=1", "game settings 3 friends"},
      {4, true, "gametype 3, bFriendsGame=0", "game settings 3"},
  };
  auto* menu = open(new ContextStartGame());
  game.runFrames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // Set before the clicks, because Next reads it when choosing which screen to open.
    global->configuration.networkConfigured = c.networkConfigured ? 1 : 0;
    clickAt(-200, float(150 - 75 * c.entry));
    EXPECT_EQ(menu->entry, c.entry);
    size_t before = logLinesWith("ContextStartGame::tickContents(): Starting net manager").size();
    // Next at (300, -250); each click must add exactly one start line.
    clickAt(300, -250);
    std::vector<std::string> lines = logLinesWith("ContextStartGame::tickContents(): Starting net manager");
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), std::string("ContextStartGame::tickContents(): Starting net manager for ") + c.logged);
    EXPECT_EQ(topKind(), c.opens);
    if (std::string(c.opens) == "net manager 4") {
      // The net manager opened from entry 5 is also the one registered globally.
      EXPECT_EQ(global->netManager, game.screens()->getTop());
    }
    closeTop();
    EXPECT_EQ(game.screens()->getTop(), menu);
    EXPECT_EQ(menu->entry, c.entry);
  }
  // After every case has been closed, none is left registered.
  EXPECT_EQ(global->netManager, nullptr);
}

class SoloMenuTest : public GameStartTest {
 protected:
  ContextSoloGame* openSolo(uint8_t waveSave, uint8_t planetSave, int32_t skill, int32_t heroSwitch) {
    ProfileData& p = profile();
    // Starts each case from a reset profile. unlocked[0] is always set, while enabled[0] is the
    // hero switch. One frame runs after opening.
    p.reset();
    p.hasSavegame[ProfileData::SAVEGAME_WAVE] = waveSave;
    p.hasSavegame[ProfileData::SAVEGAME_PLANET] = planetSave;
    p.skillLevel = skill;
    p.unlocked[0] = 1;
    p.enabled[0] = heroSwitch;
    auto* solo = open(new ContextSoloGame());
    game.runFrames(1);
    return solo;
  }
};

TEST_F(SoloMenuTest, TheSavedMissionDecidesWhatContinueOffers) {
  struct Case {
    uint8_t wave, planet;
    const char* continueText;  // label under Continue, "" for none
    const char* newText;
    int32_t mode;
  } cases[] = {
      {1, 0, "Continue your game from where you left off.", "WARNING: Any existing progress will be lost!", 0},
      {0, 1, "Start at last visited star system.", "WARNING: Any existing progress will be lost!", 0},
      {1, 1, "Continue your game from where you left off.", "WARNING: Any existing progress will be lost!", 0},
      {0, 0, "", "Select mission difficulty:", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newText);
    ContextSoloGame* solo = openSolo(c.wave, c.planet, 0, 0);
    EXPECT_EQ(solo->missionMode, c.mode);
    std::vector<std::string> expected = {"Solo Game"};
    // An empty continueText adds no label.
    if (*c.continueText) expected.push_back(c.continueText);
    expected.push_back(c.newText);
    EXPECT_EQ(labelTexts(solo), expected);
    EXPECT_EQ(solo->continueButton->disabled, c.mode == 1 ? 1 : 0);
    if (c.mode == 1) {
      EXPECT_EQ(solo->continueButton->disabledText, "You don't have a saved mission yet.");
    }
    // The levels wait for a new mission.
    EXPECT_EQ(solo->rookieButton->disabled, c.mode == 1 ? 0 : 1);
    EXPECT_EQ(solo->veteranButton->disabled, c.mode == 1 ? 0 : 1);
    EXPECT_EQ(solo->heroButton->disabled, 1);
    EXPECT_EQ(solo->heroButton->disabledText, "This feature has not been unlocked yet");
    closeTop();
  }
}

TEST_F(SoloMenuTest, TheHardestLevelNeedsItsUnlockableAndLevelsFromTheFileAreHeld) {
  struct Case {
    int32_t stored, heroSwitch, shown;
  } cases[] = {
      {2, 0, 1}, {2, 1, 2}, {1, 0, 1}, {0, 0, 0}, {7, 0, 1}, {7, 1, 2}, {-3, 1, 0}, {INT32_MIN, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ContextSoloGame* solo = openSolo(0, 0, c.stored, c.heroSwitch);
    // Opening the menu rewrites the profile's own value, not just what is shown.
    EXPECT_EQ(profile().skillLevel, c.shown);
    EXPECT_EQ(solo->heroButton->disabled, c.heroSwitch ? 0 : 1);
    closeTop();
  }
  // Clicking a level writes the profile; the locked one refuses.
  ContextSoloGame* solo = openSolo(0, 0, 0, 0);
  clickAt(solo->veteranButton->getPosition()->x, solo->veteranButton->getPosition()->y);
  EXPECT_EQ(profile().skillLevel, 1);
  // The locked hero level ignores the click, so the level stays 1.
  clickAt(solo->heroButton->getPosition()->x, solo->heroButton->getPosition()->y);
  EXPECT_EQ(profile().skillLevel, 1);
}

TEST_F(SoloMenuTest, HotkeysChooseTheMissionAndLevelAndOpenTheCareerScreensOnceThePanelIsOpen) {
  // A planet save alone still makes Continue the chosen mission.
  ContextSoloGame* solo = openSolo(0, 1, 0, 0);
  EXPECT_EQ(solo->continueButton->hotkey, 'C');
  EXPECT_EQ(solo->rookieButton->hotkey, 'R');
  EXPECT_EQ(solo->veteranButton->hotkey, 'V');
  // Hero, statistics and upload have no hotkey; they are reached by click only.
  EXPECT_EQ(solo->heroButton->hotkey, 0);
  EXPECT_EQ(solo->nextButton->hotkey, 'N');
  EXPECT_EQ(solo->medalsButton->hotkey, 'M');
  EXPECT_EQ(solo->statisticsButton->hotkey, 0);
  EXPECT_EQ(solo->unlockablesButton->hotkey, 'U');
  EXPECT_EQ(solo->uploadButton->hotkey, 0);
  // 'v' does nothing while Continue is chosen; 's' chooses a new mission.
  pressShifted(DIK_V);
  EXPECT_EQ(profile().skillLevel, 0);
  pressShifted(DIK_S);
  EXPECT_EQ(solo->missionMode, 1);
  pressShifted(DIK_V);
  EXPECT_EQ(profile().skillLevel, 1);
  pressShifted(DIK_C);
  EXPECT_EQ(solo->missionMode, 0);
  // The career panel's buttons rest until it is opened.
  pressShifted(DIK_U);
  // U does nothing while the career panel is closed.
  EXPECT_EQ(topKind(), "solo");
  pointAt(380, 280);
  game.runFrames(1);
  std::string closedShot = shotNext("solo.bmp");
  game.runFrames(1);
  clickAt(222, 16 + 173 - 25);  // the title bar at the top of the panel's area
  pointAt(380, 280);
  game.runFrames(1);
  std::string openShot = shotNext("solo-career.bmp");
  game.runFrames(1);
  // With the panel open, U opens the unlockables.
  pressShifted(DIK_U);
  EXPECT_EQ(topKind(), "unlockables");
  closeTop();
  pressShifted(DIK_M);
  EXPECT_EQ(topKind(), "medals");
  closeTop();
  // Statistics sits at (222, 50) and Upload at (222, -50), inside the opened panel.
  clickAt(222, 50);
  EXPECT_EQ(topKind(), "statistics");
  closeTop();
  // Upload career needs the network set up first.
  global->configuration.networkConfigured = 0;
  // With the network not configured, Upload opens the wizard instead.
  clickAt(222, -50);
  EXPECT_EQ(topKind(), "wizard");
  closeTop();
  global->configuration.networkConfigured = 1;
  clickAt(222, -50);
  EXPECT_EQ(topKind(), "career upload");
  closeTop();
  EXPECT_EQ(game.screens()->getTop(), solo);

  Picture closed(closedShot), opened(openShot);
  ASSERT_TRUE(closed.ok && opened.ok);
  // Title, the two mission choices with their descriptions, the three
  // levels, the panel's bar; its buttons only once it is open.
  EXPECT_GT(litAround(closed, 0, 250, 80, 10), 100);
  EXPECT_GT(litAround(closed, -230, 150, 60, 8), 50);
  EXPECT_GT(litAround(closed, -230, 75, 60, 8), 50);
  for (int y : {0, -40, -80}) EXPECT_GT(litAround(closed, -190, y, 30, 6), 20) << y;
  EXPECT_GT(litAround(closed, 222, 164, 100, 10), 100);
  // Where the panel's buttons appear once it is open, nothing is lit while it is closed.
  EXPECT_EQ(litAround(closed, 222, 0, 100, 8), 0);
  EXPECT_GT(litAround(opened, 222, 0, 100, 8), 100);
}

TEST_F(SoloMenuTest, NextOnANewMissionGivesUpTheSavedOneAndStartsTheGameBelowTheNetManager) {
  struct Case {
    bool newMission;
    uint8_t flagsAfter;
  } cases[] = {{true, 0}, {false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newMission);
    ContextSoloGame* solo = openSolo(1, 1, 0, 0);
    if (c.newMission) pressShifted(DIK_S);
    pressShifted(DIK_N);
    EXPECT_EQ(profile().hasSavegame[0], c.flagsAfter);
    EXPECT_EQ(profile().hasSavegame[1], c.flagsAfter);
    // The solo menu finishes at once, and the net manager it starts stays on top.
    EXPECT_EQ(solo->bFinished, 1);
    EXPECT_EQ(topKind(), "net manager 0");
    EXPECT_EQ(global->netManager, game.screens()->getTop());
    // Leaving the net manager leaves the finished solo menu too.
    closeTop();
    // Closing the net manager leads straight back to the harness's screen, since the solo menu
    // already finished.
    EXPECT_EQ(topKind(), "test");
    EXPECT_EQ(global->netManager, nullptr);
    EXPECT_EQ(global->server, nullptr);
  }
}

// Continue reads the saved mission before the game starts: one that cannot
// be used is told in the damaged-file box, naming the copy kept aside (or
// the system's reason), and the game starts when the box is closed, from an
// older saved game or afresh.
TEST_F(SoloMenuTest, ContinueFromASavedGameThatCannotBeUsedTellsItFirstNamingTheKeptCopy) {
  const std::string refused = "A saved game could not be read";
  const std::string notFrom = "and the mission does not go on from it.";
  // The three ways the wave save is made unusable.
  enum Wave { CORRUPTED, NO_GAME, UNREADABLE };
  struct Case {
    const char* what;
    Wave wave;
    bool planetCorrupted;
  } cases[] = {
      {"a corrupted wave", CORRUPTED, false},
      {"a signed wave that holds no game", NO_GAME, false},
      {"an unreadable wave", UNREADABLE, false},
      {"a corrupted wave and a corrupted planet", CORRUPTED, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContextSoloGame* solo = openSolo(1, 1, 0, 0);
    const std::string wave = profile().getSavegameFile(ProfileData::SAVEGAME_WAVE);
    const std::string planet = profile().getSavegameFile(ProfileData::SAVEGAME_PLANET);
    const std::string waveName = wave.substr(wave.rfind('/') + 1), planetName = planet.substr(planet.rfind('/') + 1);
    Packet junk(16);
    int32_t number = 7;
    junk.doInt(&number);
    // Writes a valid signed wave file holding only one integer. NO_GAME keeps it as is; the other
    // cases change it or its reading.
    ASSERT_TRUE(profile().saveSavegamePacket(ProfileData::SAVEGAME_WAVE, junk));
    // Overwrites the signed file with plain text.
    if (c.wave == CORRUPTED) std::ofstream(wave, std::ios::binary) << "sixteen bytes of digest, then a game";
    if (c.wave == UNREADABLE)
      PlatformFile::failOpenForReading = [&](const std::string& path) { return path == wave ? EACCES : 0; };
    if (c.planetCorrupted) std::ofstream(planet, std::ios::binary) << "not a signed saved game";
    // Keeps the original bytes, to prove the file is left untouched and that the .damaged copy
    // matches it.
    const std::string waveBytes = readWholeFile(wave);

    pressShifted(DIK_N);  // Next, with Continue chosen
    auto* box = dynamic_cast<ContextDialog*>(game.screens()->getTop());
    ASSERT_NE(box, nullptr);
    // Each failed file gives a block: the two refusal lines, then either the system's reason with
    // a note that nothing is written, or the name of the kept copy. A corrupted planet adds an
    // empty line and its own block.
    std::vector<std::string> expected = {refused, notFrom};
    if (c.wave == UNREADABLE)
      expected.insert(expected.end(), {waveName + ": Permission denied.", "The file is left as it is and not written over."});
    else
      expected.insert(expected.end(), {"The damaged file is kept as " + waveName + ".damaged", "in the user data folder."});
    if (c.planetCorrupted)
      expected.insert(expected.end(), {"", refused, notFrom, "The damaged file is kept as " + planetName + ".damaged",
                                       "in the user data folder."});
    EXPECT_EQ(labelTexts(box), expected);
    EXPECT_EQ(std::filesystem::exists(wave + ".damaged"), c.wave != UNREADABLE);
    EXPECT_EQ(readWholeFile(wave), waveBytes) << "left as it is";
    if (c.wave != UNREADABLE) {
      EXPECT_EQ(readWholeFile(wave + ".damaged"), waveBytes);
    }
    // The solo menu stays open while the box is up.
    EXPECT_EQ(solo->bFinished, 0);

    // Closed, the box gives way to the game.
    press(DIK_ESCAPE);
    game.runFrames(2);
    // Closing the box starts the game anyway, with the net manager on top.
    EXPECT_EQ(topKind(), "net manager 0");
    EXPECT_EQ(solo->bFinished, 1);
    closeTop();
    EXPECT_EQ(topKind(), "test");
    PlatformFile::failOpenForReading = nullptr;
    // Removes the saves and their copies, so the next case starts without them.
    for (const std::string& path : {wave, planet, wave + ".damaged", planet + ".damaged"}) std::filesystem::remove(path);
  }
}

}  // namespace
