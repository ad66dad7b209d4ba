#pragma once
#include <string>
#include <vector>

#include "engine/KezInput.h"
#include "game/widgets/MenuItem.h"

// A one-line text field over the printable ASCII characters (space and "!"
// to "}" without the grave accent: 93 in all), kept equal to a caller's
// buffer of maxLength + 1 bytes. It reacts only while the pointer is over it:
// typed characters are appended while the text is shorter than maxLength,
// Backspace drops the last one; a cursor blinks four times a second.
class MenuTextEntry : public MenuItem {
 public:
  // The text starts as the buffer's contents (at most maxLength characters
  // of it).
  MenuTextEntry(float x, float y, float z, const std::string& caption, const std::string& helpText, char* buffer,
                int32_t maxLength);

  void tick(double time, double dt) override;
  void render() override;
  // Called after every typed character other than Backspace, taken or not.
  virtual void onCharTyped(char c);
  // Takes `keys` as typed into the field, in order, up to endKey (the keys
  // after it are not the line's), and keeps the buffer equal to the text.
  // The tick takes each frame's keys so while the pointer is over the field.
  void takeKeys(const std::vector<KezInput::TypedKey>& keys);

  std::string allowedCharacters;
  std::string text;
  int32_t maxLength = 0;
  char* buffer = nullptr;  // not owned; holds maxLength + 1 bytes
  uint8_t cursorVisible = 0;
  // A key code that ends the line (the chat's Return, which sends it): the
  // keys that went down after it in the same frame are not the line's. 0
  // for none.
  int32_t endKey = 0;

  // The characters a text field takes.
  static std::string defaultAllowedCharacters();
};
