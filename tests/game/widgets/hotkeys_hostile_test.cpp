#include <cmath>

#include "support/MenuTestKit.h"
#include "engine/Console.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuButtonWebLink.h"
#include "game/widgets/MenuCountry.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/widgets/MenuKeyBinding.h"
#include "game/widgets/MenuMedals.h"
#include "game/widgets/MenuSlider.h"
#include "game/widgets/MenuTextEntry.h"
#include "game/widgets/MenuToggle2.h"
#include "game/widgets/MenuValue.h"
#include "game/widgets/WorldMap.h"
#include "game/net/Client.h"
#include "game/net/MessageLines.h"
#include "game/widgets/MessageViewer.h"

using namespace InputCodes;

namespace {

using HotkeyTest = MenuTest;

TEST_F(HotkeyTest, EachButtonTakesItsCaptionsFirstLetterOrDigitUpperCasedUnlessTaken) {
  auto button = [&](KezBase* parent, const std::string& caption) {
    auto* b = new MenuButton(0, 0, 0, caption, "");
    parent->append(b);
    return b;
  };
  MenuButton* yes = button(screen, "Yes");
  MenuButton* year = button(screen, "year");  // 'Y' is taken already
  auto* panel = new MenuToggle2(0, 0, 0, "More", 300, 300, false);
  screen->append(panel);
  MenuButton* inside = button(panel, "Options");
  MenuButton* digit = button(screen, "2 players");
  MenuButton* back = button(screen, "\x06  Back");  // a glyph first: none
  MenuButton* accented = button(screen, "\xC9t\xE9");
  auto* link = new MenuButtonWebLink(0, 0, 0, "Web page", "");
  screen->append(link);
  MenuButton* afterLink = button(screen, "Welcome");  // the link took nothing
  MenuButton* empty = button(screen, "");
  MenuButton* wizard = button(screen, "Network Wizard...");
  MenuButton* next = button(screen, "Next  \x07");  // the forward button picks first
  year->hotkey = 'q';  // whatever was set before is replaced
  assignMenuHotkeys(screen);
  EXPECT_EQ(yes->hotkey, 'Y');
  EXPECT_EQ(year->hotkey, 0);
  EXPECT_EQ(inside->hotkey, 'O');
  EXPECT_EQ(digit->hotkey, '2');
  EXPECT_EQ(back->hotkey, 0);
  EXPECT_EQ(accented->hotkey, 0);
  EXPECT_EQ(link->hotkey, 0);
  EXPECT_EQ(afterLink->hotkey, 'W');
  EXPECT_EQ(empty->hotkey, 0);
  EXPECT_EQ(next->hotkey, 'N');
  EXPECT_EQ(wizard->hotkey, 0);

  // A bare Y does not fire "Yes"; Shift+Y does.
  game.runFrames(1);
  pressNext(DIK_Y);
  game.runFrames(2);
  EXPECT_FALSE(yes->wasClicked());
  pressShiftedNext(DIK_Y);
  game.runFrames(4);
  EXPECT_TRUE(yes->wasClicked());

  // The confirmation box's rule: lower case, so a bare Y fires.
  assignMenuHotkeys(screen, HotkeyCase::LOWER);
  EXPECT_EQ(yes->hotkey, 'y');
  EXPECT_EQ(next->hotkey, 'n');
  EXPECT_EQ(wizard->hotkey, 0);
  pressNext(DIK_Y);
  game.runFrames(2);
  EXPECT_TRUE(yes->wasClicked());
}

// What is typed into the console is the console's: a hotkey, Escape and a
// text field under the pointer get none of it.
TEST_F(HotkeyTest, KeysTypedIntoTheConsoleStayOutOfTheScreens) {
  auto* yes = new MenuButton(0, 200, 0, "Yes", "");
  screen->append(yes);
  assignMenuHotkeys(screen);
  char buffer[16] = {};
  auto* entry = new MenuTextEntry(0, 0, 0, "Name", "", buffer, 10);
  screen->append(entry);
  const auto toggleConsole = [&] {
    game.keyDown(game.frame() + 1, DIK_LSHIFT);
    game.keyPress(game.frame() + 2, DIK_GRAVE);
    game.keyUp(game.frame() + 3, DIK_LSHIFT);
    game.runFrames(5);
  };
  // The pointer off the field (which keeps the letters from the buttons),
  // then over it.
  const auto typeBoth = [&](const std::string& text) {
    pointAt(0, -200);
    game.runFrames(1);
    pressShiftedNext(DIK_Y);
    game.runFrames(4);
    pointAt(0, 0);
    game.runFrames(1);
    game.runFrames(game.typeText(game.frame() + 1, text) - game.frame() + 1);
  };
  toggleConsole();
  ASSERT_EQ(kez->console->bOpen, 1);
  typeBoth("ok\r");
  game.keyPress(game.frame() + 1, DIK_ESCAPE);
  game.runFrames(3);
  EXPECT_FALSE(yes->wasClicked());
  EXPECT_EQ(entry->text, "");
  EXPECT_EQ(screen->bFinished, 0);
  EXPECT_EQ(kez->console->lines.back(), "Unknown command: Yok");
  toggleConsole();
  ASSERT_EQ(kez->console->bOpen, 0);
  typeBoth("ok");
  EXPECT_TRUE(yes->wasClicked());
  EXPECT_EQ(entry->text, "ok");
}

// A key row takes every key while the pointer is over it, so the page's
// buttons do not fire then; elsewhere their hotkeys work.
TEST_F(HotkeyTest, AKeyRowUnderThePointerKeepsTheLettersFromTheButtons) {
  int32_t key = 0;
  auto* ok = new MenuButton(0, -200, 0, "OK", "");
  screen->append(ok);
  screen->append(new MenuKeyBinding(0, 100, 0, "Fire", "", &key));
  assignMenuHotkeys(screen);
  EXPECT_EQ(ok->hotkey, 'O');
  pointAt(0, 100);
  game.runFrames(2);
  pressShiftedNext(DIK_O);
  game.runFrames(4);
  EXPECT_FALSE(ok->wasClicked());
  EXPECT_TRUE(key == DIK_O || key == DIK_LSHIFT) << key;
  pointAt(300, 250);
  game.runFrames(2);
  pressShiftedNext(DIK_O);
  game.runFrames(4);
  EXPECT_TRUE(ok->wasClicked());
}

// Values from hostile files tick and draw; the sanitizer build watches.
TEST_F(HotkeyTest, HostileBoundValuesTickAndDraw) {
  loadStandInResources({"worldmap", "pushpin", "medals"});
  int32_t country = 5000, negative = -7, huge = 1000000000, key = 999, countryLow = -2147483647 - 1;
  auto* chooser = new MenuCountry(0, 250, 0, "Country", "", &country);
  screen->append(chooser);
  screen->append(new MenuCountry(0, 200, 0, "Country", "", &countryLow));
  screen->append(new MenuValue(0, 150, 0, "Value", "", &negative, 0, 3, 1051));
  screen->append(new MenuSlider(0, 100, 0, "Slider", "", &huge, 0, 24));
  screen->append(new MenuKeyBinding(0, 50, 0, "Key", "", &key));
  screen->append(new MenuMedals(12, -300, -100, 0, -3));
  auto* map = new WorldMap(200, -150, 0, 0.4f, 0);
  screen->append(map);
  global->configuration.mapPosition = Vector3(std::nanf(""), INFINITY, 0);
  map->placePin(global->configuration.mapPosition);
  EXPECT_TRUE(std::isfinite(map->pin->getPosition()->x) && std::isfinite(map->pin->getPosition()->y));
  EXPECT_STREQ(chooser->getCountry().code, countryTable()[size_t(MenuCountry::order[COUNTRY_COUNT - 1])].code);
  // Hovered, so every widget runs its whole tick and draws its arrows.
  for (float y : {250.0f, 200.0f, 150.0f, 100.0f, 50.0f}) {
    pointAt(0, y);
    game.runFrames(20);
  }
  // A letter typed over the chooser searches from a held position.
  pointAt(0, 250);
  game.runFrames(1);
  pressNext(DIK_Z);
  game.runFrames(2);
  EXPECT_EQ(chooser->getCountry().code[0], 'Z');
  std::string path = shotNext("hostile.bmp");
  game.runFrames(1);
  EXPECT_TRUE(Picture(path).ok);
  EXPECT_EQ(key, 999);  // shown as no key, left as it is until a key is taken
}

using ClientViewerTest = MenuTest;

TEST_F(ClientViewerTest, TheClientsMessagesGoToAFourLineLogAtTheBottomRight) {
  Client client(0);
  ASSERT_NE(client.messageLines, nullptr);
  auto* v = dynamic_cast<MessageViewer*>(client.messageLines->object());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->kezParent(), client.messageLayer);
  EXPECT_EQ(v->font, global->fonts[Global::FONT_SMALL]);
  EXPECT_EQ(v->position, Vector3(400, -300, 0));
  EXPECT_EQ(v->maxLines, 4);
  EXPECT_EQ(v->fadeDelay, 4.0);
  EXPECT_EQ(v->textFlags, 10);
  EXPECT_EQ(v->growUpward, 1);
  EXPECT_EQ(v->dimOlder, 1);
  for (const char* m : {"one", "two", "three", "four", "five"}) client.addMessage(m);
  EXPECT_EQ(v->lines, (std::vector<std::string>{"two", "three", "four", "five"}));
  EXPECT_EQ(client.messageLines->shownLines(), v->lines);
  EXPECT_TRUE(game.logHas("MessageViewer::addMessage(): > one"));
}

}  // namespace
