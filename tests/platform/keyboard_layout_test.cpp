// Keyboard layouts: the built-in US table, layouts read from the system's
// keyboard data by name, code page 1252 for what they type, the key that
// types a character, and the code of each key's place.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/InputCodes.h"
#include "platform/KeyboardLayout.h"

using namespace InputCodes;

TEST(KeyboardLayout, BuiltInUsLayout) {
  const struct {
    int code;
    char plain, shifted;
  } cases[] = {
      {DIK_A, 'a', 'A'},         {DIK_Z, 'z', 'Z'},          {DIK_1, '1', '!'},         {DIK_0, '0', ')'},
      {DIK_MINUS, '-', '_'},     {DIK_EQUALS, '=', '+'},     {DIK_LBRACKET, '[', '{'},  {DIK_SEMICOLON, ';', ':'},
      {DIK_APOSTROPHE, '\'', '"'}, {DIK_GRAVE, '`', '~'},     {DIK_BACKSLASH, '\\', '|'}, {DIK_COMMA, ',', '<'},
      {DIK_SLASH, '/', '?'},     {DIK_SPACE, ' ', ' '},      {DIK_RETURN, '\r', '\r'},  {DIK_BACK, '\b', '\b'},
      {DIK_MULTIPLY, '*', '*'},  {DIK_SUBTRACT, '-', '-'},   {DIK_F1, 0, 0},            {DIK_NUMPAD7, 0, 0},
      {DIK_LSHIFT, 0, 0},        {DIK_UP, 0, 0},             {DIK_NUMPADENTER, 0, 0},   {0, 0, 0},
      {-1, 0, 0},                {300, 0, 0},
  };
  const KeyboardLayout us;
  for (const auto& c : cases) {
    EXPECT_EQ(us.character(c.code, false), c.plain) << c.code;
    EXPECT_EQ(us.character(c.code, true), c.shifted) << c.code;
  }
  EXPECT_EQ(us.description(), "US (built in)");
}

// What a layout types beyond the printable ASCII characters: code page 1252
// bytes where that code page holds the character (the Czech number row's
// š and ž among its 0x80-0x9F extras), nothing where it does not (ě, č);
// a dead key types nothing, unless the variant has none.
TEST(KeyboardLayout, NamedLayoutsTypeCodePage1252) {
  const struct {
    const char* layout;
    const char* variant;
    int code;
    unsigned char plain, shifted;
  } cases[] = {
      {"cz", "", DIK_2, 0, '2'},        {"cz", "", DIK_3, 0x9A, '3'}, {"cz", "", DIK_4, 0, '4'},
      {"cz", "", DIK_6, 0x9E, '6'},     {"cz", "", DIK_7, 0xFD, '7'}, {"de", "", DIK_GRAVE, 0, 0xB0},
      {"de", "", DIK_EQUALS, 0, 0},     {"de", "nodeadkeys", DIK_GRAVE, '^', 0xB0},
      {"de", "nodeadkeys", DIK_EQUALS, 0xB4, '`'},
      {"fr", "", DIK_LBRACKET, 0, 0},   {"fr", "", DIK_RBRACKET, '$', 0xA3},
      // Keys past the typing block type nothing, whatever the layout.
      {"de", "", DIK_NUMPADENTER, 0, 0}, {"de", "", DIK_DIVIDE, 0, 0}, {"de", "", DIK_F12, 0, 0},
      {"de", "", DIK_OEM_102, '<', '>'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + "(" + c.variant + ") code " + std::to_string(c.code));
    auto layout = KeyboardLayout::fromNames(c.layout, c.variant);
    ASSERT_TRUE(layout);
    EXPECT_EQ((unsigned char)layout->character(c.code, false), c.plain);
    EXPECT_EQ((unsigned char)layout->character(c.code, true), c.shifted);
  }
  EXPECT_EQ(KeyboardLayout::fromNames("de", "nodeadkeys")->description(), "de(nodeadkeys)");
  EXPECT_FALSE(KeyboardLayout::fromNames("no-such-layout"));
  EXPECT_FALSE(KeyboardLayout::fromNames("de", "no-such-variant"));
  EXPECT_FALSE(KeyboardLayout::fromNames(""));
}

// The key a script presses for each character types that character back,
// on every layout; a character no key of the layout types has no key.
TEST(KeyboardLayout, KeyForTypesTheCharacterBack) {
  const struct {
    const char* layout;
    std::string text;
    char untyped;
  } cases[] = {
      {"us", "Zoe Yak-Mueller 0123456789 !@#$%^&*()_+-=[]{};':\",./<>?\\|`~", '\xE4'},
      {"de", "Zoe Y\xE4k-M\xFCller \xDF\xF6\xC4\xD6\xDC 0123456789 !\"\xA7$%&/()=?#'+*<>", '\xEB'},
      {"fr", "Zoe \xE9t\xE9 \xE0 l'\xE9" "cole 0123456789 &\"'(-_)=\xE8\xE7\xF9\xB2\xA3\xB5", '\xEB'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    auto layout = KeyboardLayout::fromNames(c.layout);
    ASSERT_TRUE(layout);
    int code = 0;
    bool shift = false;
    for (char ch : c.text) {
      ASSERT_TRUE(layout->keyFor(ch, code, shift)) << int((unsigned char)ch);
      EXPECT_EQ(layout->character(code, shift), ch) << int((unsigned char)ch);
    }
    EXPECT_FALSE(layout->keyFor(c.untyped, code, shift));
    EXPECT_FALSE(layout->keyFor(0, code, shift));
  }
}

// A keymap of several layouts has one table per group: what a key types
// depends on the group, where it is found does not. A group number the keymap
// does not have (a key event made before the keymap lost groups carries one)
// reads as the group X wraps it to: around the keymap's groups.
TEST(KeyboardLayout, EachGroupOfAKeymapTypesItsOwnLayout) {
  const struct {
    const char* layouts;
    int group, code;
    unsigned char plain, shifted;
  } cases[] = {
      {"us,ru", 0, DIK_A, 'a', 'A'},      {"us,ru", 1, DIK_A, 0, 0},           {"us,ru", 0, DIK_1, '1', '!'},
      {"us,ru", 1, DIK_1, '1', '!'},      {"us,ru", 1, DIK_4, '4', ';'},       {"us,ru", 1, DIK_SLASH, '.', ','},
      {"us,ru", 1, DIK_GRAVE, 0, 0},      {"us,ru", 1, DIK_SPACE, ' ', ' '},   {"us,ru", 1, DIK_RETURN, '\r', '\r'},
      {"us,ru", 2, DIK_A, 'a', 'A'},      {"ru,us", 1, DIK_A, 'a', 'A'},
      {"us,de,fr", 1, DIK_Y, 'z', 'Z'},   {"us,de,fr", 1, DIK_MINUS, 0xDF, '?'}, {"us,de,fr", 2, DIK_Q, 'a', 'A'},
      {"us,de,fr", 2, DIK_2, 0xE9, '2'},  {"us,de,fr", 0, DIK_Y, 'y', 'Y'},
      // Beyond the keymap's groups: group 3 of "us,de" is German, 2 is US;
      // group 3 of "us,de,fr" is US; -1 of "us,ru" is Russian.
      {"us,de", 3, DIK_Z, 'y', 'Y'},      {"us,de", 3, DIK_Y, 'z', 'Z'},       {"us,de", 2, DIK_Z, 'z', 'Z'},
      {"us,de", 3, DIK_MINUS, 0xDF, '?'}, {"us,de,fr", 3, DIK_Q, 'q', 'Q'},    {"us,ru", 3, DIK_A, 0, 0},
      {"us,ru", -1, DIK_A, 0, 0},         {"us,ru", 3, DIK_SLASH, '.', ','},
  };
  std::map<std::string, std::optional<KeyboardLayout>> keymaps;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layouts) + " group " + std::to_string(c.group) + " code " + std::to_string(c.code));
    auto& layout = keymaps[c.layouts];
    if (!layout) layout = KeyboardLayout::fromNames(c.layouts);
    ASSERT_TRUE(layout);
    EXPECT_EQ((unsigned char)layout->character(c.code, false, c.group), c.plain);
    EXPECT_EQ((unsigned char)layout->character(c.code, true, c.group), c.shifted);
  }
  const auto& usRu = keymaps["us,ru"];
  EXPECT_EQ(usRu->groupCount(), 2);
  EXPECT_EQ(keymaps["us,de,fr"]->groupCount(), 3);
  EXPECT_EQ(KeyboardLayout::fromNames("ru")->groupCount(), 1);
  EXPECT_EQ(KeyboardLayout().groupCount(), 1);
  EXPECT_EQ(usRu->description(), "us,ru");
  // The keys a script presses: '.' is the period key in US, the slash key
  // in Russian; no key types 'a' in Russian.
  int code = 0;
  bool shift = true;
  ASSERT_TRUE(usRu->keyFor('.', code, shift, 0));
  EXPECT_EQ(code, DIK_PERIOD);
  ASSERT_TRUE(usRu->keyFor('.', code, shift, 1));
  EXPECT_EQ(code, DIK_SLASH);
  EXPECT_FALSE(shift);
  EXPECT_FALSE(usRu->keyFor('a', code, shift, 1));
  // And in a group beyond the keymap's, the key of the group it wraps to.
  ASSERT_TRUE(keymaps["us,de"]->keyFor('y', code, shift, 3));
  EXPECT_EQ(code, DIK_Z);
  EXPECT_FALSE(usRu->keyFor('a', code, shift, 3));
  // Key places come from the keymap, the same whatever its groups.
  auto us = KeyboardLayout::fromNames("us");
  for (unsigned x11Key = 0; x11Key < 256; ++x11Key)
    EXPECT_EQ(usRu->keyCodeOfX11Key(x11Key), us->keyCodeOfX11Key(x11Key)) << "X key " << x11Key;
}

// A key's code is its place on the keyboard, whatever the layout makes it
// type: the tables of a US, a German and a French keymap give every X key
// code the same code, no two keys share one, and the key left of 1 (^ on
// the German keyboard, ² on the French) is GRAVE on each. The built-in
// layout has no keymap and places nothing.
TEST(KeyboardLayout, EveryKeyHasTheCodeOfItsPlaceOnEveryLayout) {
  const char* names[] = {"us", "de", "fr"};
  int places[3][256] = {};
  for (int l = 0; l < 3; ++l) {
    SCOPED_TRACE(names[l]);
    auto layout = KeyboardLayout::fromNames(names[l]);
    ASSERT_TRUE(layout);
    std::set<int> codes;
    for (unsigned x11Key = 0; x11Key < 256; ++x11Key) {
      const int code = places[l][x11Key] = layout->keyCodeOfX11Key(x11Key);
      if (code) {
        EXPECT_TRUE(codes.insert(code).second) << "X key " << x11Key << " code " << code;
      }
      EXPECT_EQ(code, places[0][x11Key]) << "X key " << x11Key;
    }
    // Every key of a 105-key keyboard, and the extended keys at 0x80 + code.
    EXPECT_GE(codes.size(), 105u);
    EXPECT_EQ(layout->keyCodeOfX11Key(256), 0);
    EXPECT_EQ(layout->keyCodeOfX11Key(~0u), 0);
  }
  // X key codes of the evdev keymaps, by their XKB names.
  const struct {
    unsigned x11Key;
    int code;
  } keys[] = {
      {49, DIK_GRAVE},      {10, DIK_1},          {24, DIK_Q},          {38, DIK_A},
      {52, DIK_Z},          {48, DIK_APOSTROPHE}, {51, DIK_BACKSLASH},  {94, DIK_OEM_102},
      {66, DIK_CAPITAL},    {37, DIK_LCONTROL},   {64, DIK_LMENU},      {105, DIK_RCONTROL},
      {108, DIK_RMENU},     {133, DIK_LWIN},      {135, DIK_APPS},      {104, DIK_NUMPADENTER},
      {106, DIK_DIVIDE},    {111, DIK_UP},        {113, DIK_LEFT},      {119, DIK_DELETE},
      {107, DIK_SYSRQ},     {127, DIK_PAUSE},     {95, DIK_F11},          {9, DIK_ESCAPE},
  };
  for (const auto& k : keys) EXPECT_EQ(places[1][k.x11Key], k.code) << "X key " << k.x11Key;
  EXPECT_EQ(KeyboardLayout().keyCodeOfX11Key(49), 0);
}
