#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct xkb_keymap;

// What the keys of a keyboard layout type, with and without Shift, as code
// page 1252 bytes (the game's text). Only Shift counts: Caps Lock, Num Lock,
// Control and AltGr never change the character, and a dead key types
// nothing. The US layout is built in; other layouts are read from the
// system's keymap (XKB) and kept as the same table, together with the
// keyboard code of each of the keymap's X key codes.
class KeyboardLayout {
 public:
  // Keyboard codes below this one may type; every code from it on (the keys
  // with an extension prefix among them) types nothing.
  static constexpr int TYPING_KEYS = 0x59;

  // The US layout with its shift table.
  KeyboardLayout();

  // The layout of the X display named by DISPLAY, in the group it is set to
  // now; nothing when no display answers or it has no keyboard extension.
  static std::optional<KeyboardLayout> fromDisplay();
  // The layout that the system's keyboard data gives for an XKB layout name
  // ("de") and variant ("nodeadkeys", or empty for its basic form); nothing
  // when the name is unknown or there is no keyboard data.
  static std::optional<KeyboardLayout> fromNames(const std::string& layout, const std::string& variant = "");

  // The character keyboard code `keyCode` types, Shift held or not, as a
  // code page 1252 byte; 0 when it types nothing there, or a character that
  // code page does not hold.
  char character(int keyCode, bool shift) const;
  // The key that types `c` and whether Shift is needed: the lowest code that
  // does (so the main keys before the keypad's), unshifted before shifted.
  // False when no key types it.
  bool keyFor(char c, int& keyCode, bool& shift) const;

  // The keyboard code of the key that has X key code `x11Key` in the keymap
  // the layout was read from. A keyboard code is the key's place on the
  // keyboard, which the keymap names (TLDE is the key left of 1 on every
  // layout), whatever the layout makes it type. 0 for a key whose name the
  // table does not hold, and for every key of the built-in layout, which
  // has no keymap.
  int keyCodeOfX11Key(unsigned x11Key) const;

  // Where the table came from, for the log: "US (built in)", or the XKB
  // name of the layout and its source.
  const std::string& description() const { return description_; }

 private:
  struct Chars {
    char plain, shifted;
  };
  // The table of one group (layout index) of a compiled keymap.
  static KeyboardLayout fromKeymap(xkb_keymap* keymap, uint32_t group, std::string description);

  Chars chars_[TYPING_KEYS] = {};
  uint8_t places_[256] = {};
  std::string description_;
};
