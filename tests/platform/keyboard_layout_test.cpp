// Keyboard layouts: the built-in US table, layouts read from the system's
// keyboard data by name, code page 1252 for what they type, and the key
// that types a character.
#include <gtest/gtest.h>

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
