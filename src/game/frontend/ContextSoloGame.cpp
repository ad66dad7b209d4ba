/*
 * Builds the solo game menu and starts a solo game from it. The mission choice lives in
 * missionMode and the difficulty directly in the current profile's skillLevel: the choice buttons
 * write their values there. Each tick recomputes which choices are open from those values and from
 * whether the hardest level is unlocked. The career panel's buttons push the medals, statistics,
 * unlockables and upload screens. Next either starts at once or, when a saved game is refused,
 * shows the reason first and starts on the tick after the dialog, through startWhenBack; startGame
 * then hands over to a solo ContextNetManager.
 */
#include "game/frontend/ContextSoloGame.h"

#include "engine/ContextManager.h"
#include "game/core/Global.h"
#include "game/net/Packet.h"
#include "game/play/RootObject.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/frontend/ContextNetManager.h"
#include "game/frontend/ContextStatistics.h"
#include "game/frontend/ContextUnlockables.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/HTTPfile.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuButtonSetValue.h"
#include "game/widgets/MenuButtonWebLink.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/frontend/MenuScreens.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/MenuToggle2.h"
#include "game/widgets/TextLabel.h"

namespace {
constexpr int32_t TEXT_ROOKIE_HELP = 47;   // then Veteran's, Superstar Hero's
constexpr int32_t TEXT_UPLOAD_CAREER = 107;
constexpr int32_t TEXT_UPLOAD_CAREER_HELP = 108;
constexpr int32_t TEXT_CAREER_TABLES = 114;
constexpr int32_t TEXT_CAREER_TABLES_HELP = 115;
constexpr int32_t SOLO_GAME_TEXT_TITLE = 188;
constexpr int32_t TEXT_CONTINUE = 189;
constexpr int32_t TEXT_CONTINUE_WAVE = 190;
constexpr int32_t TEXT_CONTINUE_PLANET = 191;
constexpr int32_t TEXT_NO_SAVED_MISSION = 192;
constexpr int32_t TEXT_NEW_MISSION = 193;
constexpr int32_t TEXT_PROGRESS_LOST = 194;
constexpr int32_t TEXT_CHOOSE_DIFFICULTY = 195;
constexpr int32_t TEXT_MY_CAREER = 235;
constexpr int32_t TEXT_MEDALS = 236;
constexpr int32_t TEXT_STATISTICS = 238;
constexpr int32_t TEXT_UNLOCKABLES = 240;
// The unlockable that offers the hardest difficulty.

TextLabel* newDescription(float x, float y, int32_t textId) {
  // Descriptions are small, shadowless and in the disabled colour, placed under the choice they
  // explain.
  auto* label = new TextLabel(x, y, 0.0f, menuText(textId), menuFont("fontSmall"), MENU_DISABLED_COLOUR);
  label->textFlags = 0;
  label->shadow = 0;
  return label;
}

ProfileData& profile() { return global->profiles.getCurrentProfile(); }
}  // namespace

ContextSoloGame::ContextSoloGame() {
  bDeleteWhenFinished = 1;
  background = global->menuBackground;
  ProfileData& p = profile();
  // The radio buttons show only the three levels.
  p.skillLevel = clampToRange(p.skillLevel, 0, HERO);
  const float x0 = float(100 - viewWidth() / 2);
  const float panelX = float(viewWidth() / 2 - 178);

  append(newMenuTitle(SOLO_GAME_TEXT_TITLE));
  continueButton = new MenuButtonSetValue(x0, 150.0f, 0.0f, menuText(TEXT_CONTINUE), "", &missionMode,
                                          CONTINUE_MISSION);
  append(continueButton);
  // The wave save is checked first, so when both exist the description speaks of the wave.
  if (p.hasSavegame[ProfileData::SAVEGAME_WAVE]) {
    append(newDescription(x0 + 30.0f, 135.0f, TEXT_CONTINUE_WAVE));
  } else if (p.hasSavegame[ProfileData::SAVEGAME_PLANET]) {
    append(newDescription(x0 + 30.0f, 135.0f, TEXT_CONTINUE_PLANET));
  } else {
    // With no saved game, Continue is off and shows why, and missionMode is forced to a new
    // mission so that Next never tries to continue.
    continueButton->disabled = 1;
    continueButton->disabledText = menuText(TEXT_NO_SAVED_MISSION);
    missionMode = NEW_MISSION;
  }
  append(new MenuButtonSetValue(x0, 75.0f, 0.0f, menuText(TEXT_NEW_MISSION), "", &missionMode, NEW_MISSION));
  // The note under New mission warns of lost progress whenever any saved game exists.
  append(newDescription(x0 + 30.0f, 60.0f, p.hasAnySavegame() ? TEXT_PROGRESS_LOST : TEXT_CHOOSE_DIFFICULTY));

  MenuButtonSetValue** levels[] = {&rookieButton, &veteranButton, &heroButton};
  // Levels 0 to HERO stack 40 units apart, starting at y 0. Each button writes its level into the
  // profile's skillLevel. The loop fills the three-entry levels array by level, so it relies on
  // HERO being 2.
  for (int32_t level = 0; level <= HERO; ++level) {
    auto* b = new MenuButtonSetValue(x0 + 80.0f, float(-40 * level), 0.0f, menuText(TEXT_ROOKIE + level),
                                     menuText(TEXT_ROOKIE_HELP + level), &p.skillLevel, level);
    b->setScale(0.75f, 0.75f, 0.75f);
    append(b);
    *levels[level] = b;
  }
  // Shown while the hardest level cannot be picked.
  heroButton->disabledText = menuText(TEXT_LOCKED);

  // The career buttons are children of the panel, not of this screen.
  auto* career = new MenuToggle2(panelX, 16.0f, 0.0f, menuText(TEXT_MY_CAREER), 320.0f, 346.0f, false);
  append(career);
  medalsButton = new MenuButton(panelX, 100.0f, 0.0f, menuText(TEXT_MEDALS), "");
  career->append(medalsButton);
  statisticsButton = new MenuButton(panelX, 50.0f, 0.0f, menuText(TEXT_STATISTICS), "");
  career->append(statisticsButton);
  unlockablesButton = new MenuButton(panelX, 0.0f, 0.0f, menuText(TEXT_UNLOCKABLES), "");
  career->append(unlockablesButton);
  uploadButton =
      new MenuButton(panelX, -50.0f, 0.0f, menuText(TEXT_UPLOAD_CAREER), menuText(TEXT_UPLOAD_CAREER_HELP));
  career->append(uploadButton);
  auto* tables = new MenuButtonWebLink(panelX, -100.0f, 0.0f, menuText(TEXT_CAREER_TABLES),
                                       menuText(TEXT_CAREER_TABLES_HELP));
  tables->url = "http://" + HTTPfile::webServerHost() + "/qmx/careertable.php";
  career->append(tables);

  auto* back = new MenuButtonBack(bottomRowX(-1), bottomRowY(), 0.0f, menuText(TEXT_BACK), "");
  back->setValue(128);
  append(back);
  nextButton = new MenuButton(bottomRowX(1), bottomRowY(), 0.0f, menuText(TEXT_NEXT), "");
  nextButton->setValue(128);
  append(nextButton);
  assignMenuHotkeys(this);
}

void ContextSoloGame::tickContents(double time, double dt) {
  // Back from the box about a saved game that could not be used: the mission
  // goes on from an older one, or afresh.
  if (startWhenBack) {
    // startGame clears the flag, so this path runs once per refusal.
    startGame();
    return;
  }
  ProfileData& p = profile();
  const bool heroUnlocked = p.enabled[UNLOCK_HERO_DIFFICULTY] != 0;
  const bool newMission = missionMode == NEW_MISSION;
  // While continuing a mission, all three levels are disabled.
  rookieButton->disabled = veteranButton->disabled = newMission ? 0 : 1;
  heroButton->disabled = newMission && heroUnlocked ? 0 : 1;
  // Runs every tick before the children tick, so a profile without the unlock is pulled back to
  // Veteran before its buttons act.
  if (!heroUnlocked && p.skillLevel > VETERAN) p.skillLevel = VETERAN;

  Context::tickContents(time, dt);

  ContextManager* screens = global->contextManager;
  if (medalsButton->wasClicked()) screens->push(newContextMedals());
  if (statisticsButton->wasClicked()) screens->push(new ContextStatistics());
  if (unlockablesButton->wasClicked()) screens->push(new ContextUnlockables());
  if (uploadButton->wasClicked())
    screens->push(global->configuration.networkConfigured ? newContextCareerUpload() : newContextNetWizard());
  if (!nextButton->wasClicked()) return;
  if (missionMode == NEW_MISSION) {
    // A new mission clears both saved-game flags of the profile before the game starts.
    p.hasSavegame[0] = p.hasSavegame[1] = 0;
  } else {
    // The saved game the mission would go on from is read before the game
    // starts, so that one that cannot be used is told of first, naming the
    // copy kept aside. The game then reads again what is left.
    std::unique_ptr<Packet> saved;
    std::string refused;
    // The loaded game in saved is dropped at the end of this block; only the refusal text is used
    // here.
    RootObject::loadSavedGame(p, saved, &refused);
    if (!refused.empty()) {
      screens->push(newContextDialog("", refused));
      // Next is then handled on the first tick after the dialog, through the check at the top of
      // this method.
      startWhenBack = true;
      return;
    }
  }
  startGame();
}

void ContextSoloGame::startGame() {
  startWhenBack = false;
  bFinished = 1;
  // The manager is registered as Global's netManager before it is pushed; its destructor clears
  // that pointer again.
  auto* manager = new ContextNetManager(ContextNetManager::SOLO, false, false);
  global->netManager = manager;
  global->contextManager->push(manager);
}
