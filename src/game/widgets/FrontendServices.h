#pragma once
#include <cstdint>
#include <string>

#include "engine/KezMath.h"

class BoxSkin;
class Context;
class FontQuad;
class KezInput;
class Skin;
class TextLabel;

// What the menu widgets, labels and displays share: the menu palette, texts,
// fonts, sprites and sounds by name, and the input and mouse of the screen
// being ticked.

// The menu palette.
constexpr uint32_t MENU_IDLE_COLOUR = 0xFF80C0FF;
constexpr uint32_t MENU_HOVER_COLOUR = 0xFFFFFFFF;
constexpr uint32_t MENU_DISABLED_COLOUR = 0xFF406080;
constexpr uint32_t MENU_SHADOW_COLOUR = 0x40000000;
// Menu highlights rise and fall at this many units per second.
constexpr double MENU_HIGHLIGHT_RATE = 4.0;

// Text `id` of the current language; "" when there is no text table, no
// language is set yet or the id is outside the table.
const char* menuText(int32_t id);
// The registered font of that name ("fontMedium", ...); fatal when missing,
// null without an engine (tools and tests that run a world without one).
FontQuad* menuFont(const char* name);
// A sprite frame by its full name ("button:0"); fatal when missing, null
// without an engine.
Skin* menuSprite(const std::string& name);
// A stretchable panel over a sprite frame ("button:0"), with fixed borders
// of 25 units left and right and `topAndBottom` units top and bottom; not
// built yet. Fatal when the frame cannot be stretched.
BoxSkin* menuBoxSkin(const std::string& frame, int32_t topAndBottom);
// Plays a registered sound once without position; fatal when missing.
void playMenuSound(const char* name);

// The engine's input, null without one.
KezInput* menuInput();
// A mouse button went down in this frame.
bool menuMousePressed();
// One character for this frame: that of the lowest new key
// (KezInput::firstNewCharacter: Shift applied, even when Shift went down in
// the same frame), 0 when none. For hotkeys and a list's letter, which take
// one key a frame; text fields take every key typed (menuTypedText,
// KezInput::typedKeys).
char menuFirstNewChar();
// What was typed in this frame: the character of every key that went down
// since the previous frame, in order, each with the Shift and keymap group
// of its own moment (KezInput::typedText; Enter 13, Backspace 8); empty
// when none.
std::string menuTypedText();
// The screen being ticked or drawn, and the mouse in its world (origin at
// the centre, y up); (0, 0, 0) outside a screen.
Context* menuContext();
Vector3 menuMouse();

// The view in world units (the "fovWidth" and "fovHeight" settings).
int32_t viewWidth();
int32_t viewHeight();
// Widget shadows are drawn: Detail at least 1 and alpha operations working.
bool widgetShadowsShown();

// The colour with red, green and blue each multiplied by `factor` and
// truncated; alpha kept.
uint32_t scaleColour(uint32_t colour, float factor);
// The colour with its alpha byte replaced.
uint32_t withAlpha(uint32_t colour, int32_t alpha);
// `value` limited to [low, high]: below low becomes low, then above high
// becomes high (so high wins when the range is empty).
int32_t clampToRange(int64_t value, int32_t low, int32_t high);

// The title of a menu page: text `textId` centred at (0, H/2 - 50) in
// "fontLarge", white, with its shadow.
TextLabel* newMenuTitle(int32_t textId);
// The places of a menu page's bottom row (its buttons are 128 units wide):
// `column` -1 at the left (Back, Cancel), 0 in the middle (Help), 1 at the
// right (Next).
float bottomRowX(int column);
float bottomRowY();
