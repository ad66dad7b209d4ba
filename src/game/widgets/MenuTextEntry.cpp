/*
 * Keeps a string and the caller's buffer in step. tick gathers the frame's game-owned keys while
 * the field is enabled and hovered, and takeKeys applies them in order, then copies the text back
 * to the buffer. render draws the text with a blinking cursor.
 */
#include "game/widgets/MenuTextEntry.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/FontQuad.h"
#include "game/widgets/FrontendServices.h"

std::string MenuTextEntry::defaultAllowedCharacters() {
  std::string set = " ";
  for (char c = '!'; c <= '}'; ++c)
    if (c != '`') set += c;
  return set;
}

MenuTextEntry::MenuTextEntry(float x, float y, float z, const std::string& caption, const std::string& helpText,
                             char* buffer, int32_t maxLength)
    : MenuItem(x, y, z, caption, helpText),
      allowedCharacters(defaultAllowedCharacters()),
      maxLength(maxLength < 0 ? 0 : maxLength),
      buffer(buffer) {
  // Only the bytes the buffer is said to hold are read, terminated or not.
  if (buffer) text.assign(buffer, strnlen(buffer, size_t(this->maxLength)));
}

void MenuTextEntry::onCharTyped(char c) { (void)c; }

void MenuTextEntry::tick(double time, double dt) {
  MenuItem::tick(time, dt);
  // Leaving or disabling the field hides the cursor and takes no keys.
  if (disabled || !hovered) {
    cursorVisible = 0;
    return;
  }
  // The game's keys of the frame, in order, so fast typing loses nothing.
  std::vector<KezInput::TypedKey> keys;
  if (const KezInput* input = menuInput(); input && !bKeysFromOwner)
    for (const KezInput::TypedKey& key : input->typedKeys())
      if (key.owner == KezInput::KeyOwner::GAME) keys.push_back(key);
  takeKeys(keys);
  // floor(time * 8) changes every eighth of a second, so the cursor is on for 0.125 s and then off
  // for 0.125 s.
  cursorVisible = int64_t(std::floor(time * 8.0)) % 2 == 0 ? 1 : 0;
}

void MenuTextEntry::takeKeys(const std::vector<KezInput::TypedKey>& keys) {
  for (const KezInput::TypedKey& key : keys) {
    const char c = key.character;
    if (c == 0) continue;
    // Byte 8 is Backspace: it removes one character, does nothing on empty text and does not call
    // onCharTyped.
    if (c == 8) {
      if (!text.empty()) text.pop_back();
    } else {
      // A character past the limit or outside the allowed set is dropped, but onCharTyped still
      // receives it.
      if (int32_t(text.size()) < maxLength && allowedCharacters.find(c) != std::string::npos) text += c;
      onCharTyped(c);
    }
  }
  if (buffer) {
    // Never more than maxLength characters and the terminator.
    size_t n = text.size() < size_t(maxLength) ? text.size() : size_t(maxLength);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
}

void MenuTextEntry::render() {
  MenuItem::render();
  if (bHidden) return;
  FontQuad* medium = menuFont("fontMedium");
  int32_t w = 0, h = 0;
  // The width is measured with the cursor included, so the text starts at the same x whether the
  // cursor shows or not. A string 100 units wide starts 50 units left of the centre.
  medium->getTextSize((text + "_").c_str(), nullptr, w, h);
  std::string shown = cursorVisible ? text + "_" : text;
  medium->drawTextShadowedAt(position.x - float(w / 2), position.y, position.z, currentColour, FontQuad::CENTER_Y,
                             shown.c_str(), 0.0f, -4.0f, 0.0f, MENU_SHADOW_COLOUR);
}
