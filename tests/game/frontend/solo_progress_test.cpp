// A solo game started from the menus, its enemies shot down as they come into
// play, runs into the second planet saving its progress after every wave and
// the planet; the next game from the menus goes on from the wave file; a wave
// file whose bytes were changed is refused and the planet checkpoint is used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ArrivalKiller.h"
#include "engine/ContextManager.h"
#include "engine/Renderable.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/records/ProfileData.h"
#include "game/play/RootObject.h"
#include "game/widgets/ContextBackground.h"
#include "game/frontend/ContextDialog.h"
#include "game/frontend/ContextNetManager.h"
#include "game/frontend/ContextStartGame.h"
#include "game/net/Client.h"
#include "game/net/Packet.h"
#include "game/net/Server.h"
#include "game/widgets/TextLabel.h"
#include "platform/InputCodes.h"
#include "support/GameHarness.h"

using namespace InputCodes;

namespace {

class SoloProgress {
 public:
  SoloProgress() {
    GameHarness::Options options;
    options.extraSettings = "defaultLanguage=0\r\n";
    game_ = std::make_unique<GameHarness>(options);
  }

  GameHarness& game() { return *game_; }

  size_t lineCount() const { return game_->logMessages().size(); }
  bool logged(const std::string& text, size_t from) const {
    const std::vector<std::string>& m = game_->logMessages();
    for (size_t i = from; i < m.size(); ++i)
      if (m[i].find(text) != std::string::npos) return true;
    return false;
  }
  // How many messages from `from` on hold `text`.
  size_t count(const std::string& text, size_t from) const {
    const std::vector<std::string>& m = game_->logMessages();
    size_t n = 0;
    for (size_t i = from; i < m.size(); ++i) n += m[i].find(text) != std::string::npos;
    return n;
  }
  // A message that ends with `end`.
  bool loggedEnding(const std::string& end, size_t from) const {
    const std::vector<std::string>& messages = game_->logMessages();
    for (size_t i = from; i < messages.size(); ++i) {
      const std::string& m = messages[i];
      if (m.size() >= end.size() && m.compare(m.size() - end.size(), end.size(), end) == 0) return true;
    }
    return false;
  }

  void press(int code) {
    game_->keyPress(game_->frame(), code);
    game_->runFrames(3);
  }
  // A page's hotkey: the key with Shift held.
  void pressShifted(int code) {
    game_->keyDown(game_->frame(), DIK_LSHIFT);
    press(code);
    game_->keyUp(game_->frame(), DIK_LSHIFT);
    game_->runFrames(1);
  }

  // From the game-type menu on top ('S' from the main menu opens it): the solo
  // entry, Next; the solo menu's choice (a saved mission goes on), Next; a
  // box about a saved game that cannot be used (its lines go to `box`) is
  // closed. True once the local client plays.
  bool startFromGameTypeMenu(std::vector<std::string>* box = nullptr) {
    pressShifted(DIK_N);
    pressShifted(DIK_N);
    if (auto* dialog = dynamic_cast<ContextDialog*>(game_->screens()->getTop())) {
      for (KezBase* k = dialog->firstKezChild(); box && k; k = k->nextKezSibling())
        if (auto* label = dynamic_cast<TextLabel*>(k)) box->push_back(label->text);
      press(DIK_ESCAPE);
    }
    manager_ = dynamic_cast<ContextNetManager*>(game_->screens()->getTop());
    if (!manager_) return false;
    return game_->runUntil([&] { return manager_->state == ContextNetManager::PLAYING && manager_->isClientConnected(); },
                           600);
  }

  // Frames in which the server shoots every arrival down and story breaks
  // are clicked away, until `done` or `maxFrames`.
  bool playUntil(const std::function<bool()>& done, int maxFrames) {
    std::set<int32_t> killed;
    for (int f = 0; f < maxFrames; ++f) {
      if (done()) return true;
      if (game_->closed() || !global) {
        // The game ended itself (its last screen gone): say how, not crash.
        const std::string log = game_->logText();
        ADD_FAILURE() << "the game closed after " << f << " frames; the log ends:\n"
                      << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        return false;
      }
      if (auto* server = dynamic_cast<Server*>(global->server)) killArrivals(*server, killed);
      if (f % 100 == 99) game_->mouseClick(game_->frame(), 0);
      hideBackdrop();
      game_->runFrames(1);
    }
    return done();
  }

  // The game's star backdrop fills the whole screen with blended layers, the
  // most of a frame's work for the software renderer; nothing here looks.
  void hideBackdrop() {
    GameController* gc = controller();
    KezBase* backdrop = gc ? gc->getBackground() : nullptr;
    if (!backdrop) return;
    for (KezBase* c = backdrop->firstKezChild(); c; c = c->nextKezSibling())
      if (auto* r = dynamic_cast<Renderable*>(c)) r->bHidden = 1;
  }

  GameController* controller() const {
    RootObject* root = manager_ ? RootObject::of(manager_->client) : nullptr;
    return root ? root->getGameController() : nullptr;
  }

  // The pause's "Quit game" ends the game; the game-type menu is on top again.
  bool quitGame() {
    const size_t from = lineCount();
    press(DIK_ESCAPE);
    game_->runFrames(100);  // the pause ignores presses for its first moments
    game_->pointerAt(game_->frame(), 0, -25);
    game_->runFrames(2);
    game_->mouseClick(game_->frame(), 0);
    if (!game_->runUntil([&] { return logged("Reset OK.", from); }, 600)) return false;
    game_->runFrames(20);
    manager_ = nullptr;
    return dynamic_cast<ContextStartGame*>(game_->screens()->getTop()) != nullptr;
  }

 private:
  std::unique_ptr<GameHarness> game_;
  ContextNetManager* manager_ = nullptr;
};

}  // namespace

TEST(SoloProgress, FromTheMenusIntoPlanetTwoThenOnFromTheSavedWaveOrThePlanet) {
  SoloProgress run;
  GameHarness& game = run.game();
  ASSERT_TRUE(game.runToMainMenu("Pilot"));
  game.runFrames(10);
  run.pressShifted(DIK_S);
  ASSERT_NE(dynamic_cast<ContextStartGame*>(game.screens()->getTop()), nullptr);

  // ---- a new mission into planet 2 ----
  size_t from = run.lineCount();
  ASSERT_TRUE(run.startFromGameTypeMenu());
  ASSERT_TRUE(run.playUntil([&] { return run.loggedEnding("Saving progress: WAVE (12)", from); }, 60000));
  game.runFrames(5);
  for (int stage = 1; stage <= 12; ++stage)
    EXPECT_TRUE(run.loggedEnding("GameController::local_onStateChange |   Wave is now " + std::to_string(stage), from))
        << stage;
  EXPECT_FALSE(run.loggedEnding("Saving progress: WAVE (1)", from));
  for (int stage = 2; stage <= 12; ++stage)
    EXPECT_TRUE(run.loggedEnding("Saving progress: WAVE (" + std::to_string(stage) + ")", from)) << stage;
  EXPECT_TRUE(run.loggedEnding("Saving progress: PLANET (2)", from));
  EXPECT_FALSE(run.loggedEnding("Saving progress: PLANET (1)", from));
  ProfileData& profile = global->profiles.getCurrentProfile();
  auto held = [&](int type) {
    std::unique_ptr<Packet> p = profile.loadSavegamePacket(type);
    std::vector<int32_t> numbers(3, -1);
    if (p)
      for (int32_t& n : numbers) p->doInt(&n);
    return numbers;
  };
  EXPECT_EQ(held(ProfileData::SAVEGAME_WAVE), (std::vector<int32_t>{12, 2, 1}));
  EXPECT_EQ(held(ProfileData::SAVEGAME_PLANET), (std::vector<int32_t>{11, 2, 0}));
  ASSERT_TRUE(run.quitGame());

  // ---- the saved mission goes on: from the wave file, with stage 13 ----
  from = run.lineCount();
  ASSERT_TRUE(run.startFromGameTypeMenu());
  EXPECT_TRUE(run.logged("Found savegame type 0.", from));
  EXPECT_TRUE(run.loggedEnding("GameController::local_construct |   Restored wave progress...", from));
  ASSERT_TRUE(run.playUntil([&] { return run.loggedEnding("Wave is now 13", from); }, 20000));
  EXPECT_FALSE(run.loggedEnding("Wave is now 2", from));
  ASSERT_TRUE(run.quitGame());

  // ---- a wave file whose bytes were changed: the planet checkpoint ----
  {
    std::fstream f(profile.getSavegameFile(ProfileData::SAVEGAME_WAVE), std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.good());
    f.seekp(20);
    f.put('\x7f');
  }
  from = run.lineCount();
  std::vector<std::string> box;
  ASSERT_TRUE(run.startFromGameTypeMenu(&box));
  // Told first, naming the copy kept aside.
  const std::string wave = profile.getSavegameFile(ProfileData::SAVEGAME_WAVE);
  EXPECT_EQ(box, (std::vector<std::string>{"A saved game could not be read", "and the mission does not go on from it.",
                                           "The damaged file is kept as " + wave.substr(wave.rfind('/') + 1) +
                                               ".damaged",
                                           "in the user data folder."}));
  // Refused once, though the menu and then the game read it; it stays
  // where it is, for the next wave's save to write over.
  EXPECT_EQ(run.count("Corrupted saved game. Discarding.", from), 1u);
  EXPECT_EQ(run.count("The refused saved game is kept as", from), 1u);
  EXPECT_TRUE(std::filesystem::exists(wave));
  EXPECT_TRUE(run.logged("Found savegame type 1.", from));
  EXPECT_TRUE(run.logged("Starting from planet checkpoint...", from));
  ASSERT_NE(run.controller(), nullptr);
  EXPECT_EQ(run.controller()->planet, 2);
  EXPECT_EQ(run.controller()->stage, 11);
  ASSERT_TRUE(run.quitGame());
}
