// Which typed letters fire which buttons on real pages: a widget that takes
// letters keeps them from the page's buttons while it has the pointer, and
// page hotkeys are capitals (Shift and the letter), so a bare letter typed
// for something else never fires a button.
#include <gtest/gtest.h>

#include <cstring>
#include <cctype>
#include <functional>
#include <string>

#include "support/UploadTestKit.h"
#include "engine/KezInput.h"
#include "game/frontend/ContextCountryMap.h"
#include "game/frontend/ContextDialog.h"
#include "game/frontend/ContextHighScores.h"
#include "game/frontend/ContextNetConfig.h"
#include "game/frontend/ContextNetGame.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuCountry.h"

namespace {

class MenuHotkeysTest : public UploadPageTest {
 protected:
  void SetUp() override {
    UploadPageTest::SetUp();
    loadStandInResources({"worldmap", "pushpin", "crosshair", "explosion"});
  }
  static int keyOf(char letter) { return KezInput::keyCodeByName(std::string(1, letter)); }
  void type(char letter, bool shift) {
    if (shift) pressShiftedNext(keyOf(letter));
    else pressNext(keyOf(letter));
    game.runFrames(3);
  }
  // Closes every screen above the test's own.
  void closeAllAbove() {
    while (top() != screen) {
      top()->bFinished = 1;
      game.runFrames(2);
    }
  }
};

// Pages where a widget takes letters, with the pointer on it: plain and
// shifted n and f move (or type into) the widget and fire no button, though
// with the pointer elsewhere Shift+N or Shift+F does fire the page's forward
// button.
TEST_F(MenuHotkeysTest, AWidgetThatTakesLettersKeepsThemFromThePagesButtonsWhileItHasThePointer) {
  struct Case {
    const char* name;
    std::function<Context*()> open;
    float x, y;  // the letter-taking widget
    char forwardKey;
    std::function<std::string()> value;  // what the letters move
    bool capitalsMove;                    // a capital moves it too
  };
  auto countryShown = [this] { return std::to_string(record().countryIndex); };
  const Case cases[] = {
      {"network configuration", [] { return new ContextNetConfig(); }, 128, -50, 'N', countryShown, false},
      {"country map", [] { return new ContextCountryMap(); }, 0, 220, 'F', countryShown, false},
      {"friends game keyword", [] { return new ContextNetGame(3, true); }, 0, 50, 'N',
       [this] { return std::string(record().gameKeyword); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record().countryIndex = 0;
    record().networkConfigured = 0;
    record().masterServer.clear();  // Next on an internet game shows a box
    record().mapPosition = Vector3(0.0f, 1.0f, 0.0f);  // a location chosen: Finish is enabled
    std::strcpy(record().gameKeyword, "k");            // a keyword given: Next is enabled
    Context* page = openPage(c.open());
    pointAt(c.x, c.y);
    game.runFrames(2);
    for (char letter : {'n', 'f', 'N', 'F'}) {
      SCOPED_TRACE(letter);
      const std::string before = c.value();
      type(char(std::tolower(letter)), letter != std::tolower(letter));
      EXPECT_EQ(top(), page);
      EXPECT_EQ(record().networkConfigured, 0);
      // A bare letter always moves the widget; a capital does in the text field.
      if (letter == std::tolower(letter) || c.capitalsMove) {
        EXPECT_NE(c.value(), before);
      }
    }
    // Off the widget the forward button has its capital.
    pointAt(-300, 150);
    game.runFrames(2);
    type(char(std::tolower(c.forwardKey)), true);
    EXPECT_NE(top(), page);
    closeAllAbove();
  }
}

// The hall of fame and the internet game settings: each shifted letter a page
// gives a button fires that button, and no other letter, bare or shifted,
// fires anything (above all not "Reset scores").
TEST_F(MenuHotkeysTest, OnlyTheLettersThePagesGiveFireTheirButtons) {
  enum Outcome { NOTHING, CLOSED, RESET, WIZARD, DIALOG };
  struct Case {
    const char* name;
    std::function<Context*()> open;
    std::string firing;  // capitals that fire, in order of `outcomes`
    std::vector<Outcome> outcomes;
  };
  const Case cases[] = {
      {"hall of fame", [] { return new ContextHighScores(); }, "ORU", {CLOSED, RESET, WIZARD}},
      // "Network Wizard..." and "Next" both begin with N: Next keeps it.
      {"internet game settings", [] { return new ContextNetGame(3, false); }, "N", {DIALOG}},
  };
  const int32_t firstScore = 12345;
  auto outcomeOn = [&](Context* page) {
    if (top() == screen) return CLOSED;
    if (record().hallOfFame[0].score != firstScore) return RESET;
    if (dynamic_cast<ContextNetWizard*>(top())) return WIZARD;
    if (dynamic_cast<ContextDialog*>(top())) return DIALOG;
    return top() == page ? NOTHING : Outcome(-1);
  };
  record().networkConfigured = 0;      // Upload opens the wizard first
  record().masterServer.clear();       // Next on an internet game shows a box
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record().hallOfFame[0].score = firstScore;
    Context* page = openPage(c.open());
    pointAt(-300, 150);  // over no widget
    game.runFrames(2);
    for (char letter = 'a'; letter <= 'z'; ++letter)
      for (bool shift : {false, true}) {
        const char typed = shift ? char(std::toupper(letter)) : letter;
        if (c.firing.find(typed) != std::string::npos) continue;
        SCOPED_TRACE(typed);
        type(letter, shift);
        ASSERT_EQ(outcomeOn(page), NOTHING);
      }
    closeAllAbove();
    for (size_t i = 0; i < c.firing.size(); ++i) {
      SCOPED_TRACE(c.firing[i]);
      record().hallOfFame[0].score = firstScore;
      page = openPage(c.open());
      game.runFrames(2);
      type(char(std::tolower(c.firing[i])), true);
      EXPECT_EQ(outcomeOn(page), c.outcomes[i]);
      closeAllAbove();
    }
  }
}

}  // namespace
