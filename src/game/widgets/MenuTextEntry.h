#pragma once
#include <string>
#include <vector>

#include "engine/KezInput.h"
#include "game/widgets/MenuItem.h"

// A one-line text field over the printable ASCII characters (space and "!"
// to "}" without the grave accent: 93 in all), kept equal to a caller's
// buffer of maxLength + 1 bytes. Typed characters are appended while the text
// is shorter than maxLength, Backspace drops the last one. On its own the
// field takes the game's keys of each frame while the pointer is over it; a
// field fed by its owner (bKeysFromOwner) takes only the keys the owner hands
// it, wherever the pointer is. A cursor blinks four times a second while the
// field is enabled and highlighted (the pointer over it, or forceHighlight).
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
  // Takes `keys` as typed into the field, in order, and keeps the buffer
  // equal to the text. While the pointer is over the field, its tick calls
  // this with the frame's keys that are the game's (none the console or a
  // chat line took), unless its owner hands it the keys.
  void takeKeys(const std::vector<KezInput::TypedKey>& keys);

  std::string allowedCharacters;
  std::string text;
  int32_t maxLength = 0;
  char* buffer = nullptr;  // not owned; holds maxLength + 1 bytes
  uint8_t cursorVisible = 0;
  // The owner hands the field its keys through takeKeys (a chat line takes
  // only the keys typed for it); the tick then takes none by itself.
  uint8_t bKeysFromOwner = 0;

  // The characters a text field takes.
  static std::string defaultAllowedCharacters();
};
