// The language screen and its flags: the column of five flags, the name of
// the language under the pointer in that language, the choice by a new press
// of any mouse button on a flag, and what does not choose.
#include <string>

#include "support/ScreenTestKit.h"
#include "engine/Skin.h"
#include "game/frontend/ContextLanguage.h"
#include "language/Language.h"
#include "game/widgets/LanguageFlag.h"

using namespace InputCodes;

namespace {

class LanguageScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadStandInResources({"languageFlags"});
    kez->defaultLanguage = -1;
    language = new ContextLanguage();
    game.screens()->push(language);
    pointAt(300.0f, -250.0f);
    game.runFrames(2);
  }
  bool open() const { return game.screens()->getTop() == language; }
  int hoveredFlag() const {
    int found = -1;
    for (int i = 0; i < ContextLanguage::LANGUAGES; ++i)
      if (language->flags[i]->hovered) found = found < 0 ? i : 99;
    return found;
  }
  ContextLanguage* language = nullptr;  // the stack deletes it when chosen
};

TEST_F(LanguageScreenTest, FiveFlagsInAColumnEnglishOnTopOnDarkBlue) {
  EXPECT_EQ(language->clearColour, 0xFF001030u);
  EXPECT_FALSE(language->bEscapable);
  EXPECT_TRUE(language->bDeleteWhenFinished);
  KezBase* child = language->firstKezChild();
  for (int i = 0; i < ContextLanguage::LANGUAGES; ++i, child = child->nextKezSibling()) {
    SCOPED_TRACE(i);
    ASSERT_EQ(child, language->flags[i]);
    EXPECT_EQ(language->flags[i]->language, i);
    EXPECT_EQ(language->flags[i]->position, Vector3(0.0f, 150.0f - 75.0f * float(i), 0.0f));
    EXPECT_EQ(language->flags[i]->image, kez->resourceManager->find("languageFlags:" + std::to_string(i)));
  }
  EXPECT_EQ(child, nullptr);
  // Escape leaves the question open.
  press(DIK_ESCAPE);
  EXPECT_TRUE(open());
  EXPECT_EQ(kez->defaultLanguage, -1);
}

TEST_F(LanguageScreenTest, ThePointerOnFrenchShowsFrancaisBesideTheFlagUntilItMovesAway) {
  ASSERT_STREQ(global->language->getTextAt(Language::TEXT_OWN_NAME, 1), "Fran\xe7" "ais");
  const std::string away = shotNext("language_away.bmp");
  game.runFrames(1);
  pointAt(10.0f, 80.0f);  // on the French flag
  game.runFrames(2);
  EXPECT_EQ(hoveredFlag(), 1);
  const std::string over = shotNext("language.bmp");
  game.runFrames(1);
  pointAt(10.0f, 110.0f);  // between English and French
  game.runFrames(1);
  EXPECT_EQ(hoveredFlag(), -1);
  const std::string after = shotNext("language_after.bmp");
  game.runFrames(1);
  for (auto [x, y, flag] : {std::tuple{0.0f, 150.0f, 0}, {-30.0f, -60.0f, 3}, {31.0f, -150.0f, 4}, {0.0f, 1.0f, 2}}) {
    pointAt(x, y);
    game.runFrames(1);
    EXPECT_EQ(hoveredFlag(), flag) << x << "," << y;
  }
  EXPECT_TRUE(open());

  Picture before(away), name(over), gone(after);
  ASSERT_TRUE(before.ok && name.ok && gone.ok);
  // The name: white letters right of the French flag, at its height.
  EXPECT_GT(redAround(name, 120, 75, 50, 10, 0xF0), 40);
  EXPECT_EQ(redAround(before, 120, 75, 50, 10, 0xF0), 0) << "nothing there without the pointer";
  EXPECT_EQ(redAround(gone, 120, 75, 50, 10, 0xF0), 0) << "gone once the pointer left";
  // The flags themselves are drawn, the background is the dark blue.
  EXPECT_GT(litAround(before, 0, -150, 25, 15), 500);
  EXPECT_EQ(before.at(-300, 250) & 0xFFFFFF, 0x001030u);
}

TEST_F(LanguageScreenTest, AnyNewMouseButtonPressOnAFlagChoosesItsLanguage) {
  for (int button = 0; button < 4; ++button) {
    SCOPED_TRACE(button);
    if (!language) {
      kez->defaultLanguage = -1;
      language = new ContextLanguage();
      game.screens()->push(language);
      game.runFrames(1);
    }
    const int flag = (button + 1) % 5;
    pointAt(0.0f, 150.0f - 75.0f * float(flag));
    game.runFrames(1);
    game.mouseClick(game.frame(), button);
    game.runFrames(2);
    EXPECT_EQ(kez->defaultLanguage, flag);
    EXPECT_EQ(game.screens()->getTop(), screen) << "chosen, finished and deleted";
    language = nullptr;
  }
}

TEST_F(LanguageScreenTest, AHeldButtonOrAPressBesideTheFlagsChoosesNothing) {
  // Pressed beside the flags, then held while the pointer moves onto one.
  pointAt(-200.0f, 0.0f);
  game.runFrames(1);
  game.mouseButton(game.frame(), 0, true);
  game.runFrames(2);
  pointAt(0.0f, 0.0f);
  game.runFrames(3);
  EXPECT_EQ(hoveredFlag(), 2);
  EXPECT_TRUE(open());
  game.mouseButton(game.frame(), 0, false);
  game.runFrames(2);
  // Presses beside a flag: right of it, between two, below the last.
  for (auto [x, y] : {std::pair{60.0f, 0.0f}, {0.0f, 112.0f}, {0.0f, -200.0f}}) {
    pointAt(x, y);
    game.runFrames(1);
    clickNext();
    game.runFrames(2);
    EXPECT_TRUE(open()) << x << "," << y;
  }
  EXPECT_EQ(kez->defaultLanguage, -1);
}

}  // namespace
