#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct xkb_keymap;

// What the keys of a keyboard layout type, with and without Shift, as code
// page 1252 bytes (the game's text). Only Shift counts: Caps Lock, Num Lock,
// Control and AltGr never change the character, and a dead key types
// nothing. The US layout is built in; other layouts are read from the
// system's keymap (XKB) and kept as the same table, one for each group of
// the keymap (a keymap may hold several layouts, "us,ru", between which the
// player switches), together with the keyboard code of each of the keymap's
// X key codes, which is the same in every group.
class KeyboardLayout {
 public:
  // Keyboard codes below this one may type; every code from it on (the keys
  // with an extension prefix among them) types nothing.
  static constexpr int TYPING_KEYS = 0x59;
  // The most groups a keymap has under X.
  static constexpr int MAX_GROUPS = 4;

  // The US layout with its shift table, one group.
  KeyboardLayout();

  // The keymap of the X display named by DISPLAY, every group of it, and in
  // `group` the group it is set to now; nothing when no display answers or
  // it has no keyboard extension.
  static std::optional<KeyboardLayout> fromDisplay(int& group);
  // The keymap that the system's keyboard data gives for XKB layout names
  // ("de", or "us,ru" for two groups) and variants ("nodeadkeys", or empty
  // for the basic form; one per layout, separated by commas); nothing when
  // a name is unknown or there is no keyboard data.
  static std::optional<KeyboardLayout> fromNames(const std::string& layout, const std::string& variant = "");

  // How many groups the keymap has (1 to MAX_GROUPS).
  int groupCount() const { return groups_; }
  // The group that group number `group` selects in this keymap. X wraps a
  // number beyond the keymap's groups around them (group 3 of a keymap of
  // two is its second), as an event made before a change of keymap can
  // still carry one; a negative number wraps the same way.
  int wrappedGroup(int group) const { return (group % groups_ + groups_) % groups_; }
  // The character keyboard code `keyCode` types in group `group` (from 0),
  // Shift held or not, as a code page 1252 byte; 0 when it types nothing
  // there, or a character that code page does not hold. A group number
  // beyond the keymap's groups stands for the group X wraps it to
  // (wrappedGroup).
  char character(int keyCode, bool shift, int group = 0) const;
  // The key that types `c` in group `group` and whether Shift is needed:
  // the lowest code that does (so the main keys before the keypad's),
  // unshifted before shifted. False when no key types it.
  bool keyFor(char c, int& keyCode, bool& shift, int group = 0) const;

  // The keyboard code of the key that has X key code `x11Key` in the keymap
  // the layout was read from. A keyboard code is the key's place on the
  // keyboard, which the keymap names (TLDE is the key left of 1 on every
  // layout), whatever the layout makes it type. 0 for a key whose name the
  // table does not hold, and for every key of the built-in layout, which
  // has no keymap.
  int keyCodeOfX11Key(unsigned x11Key) const;

  // Where the tables came from, for the log: "US (built in)", or the XKB
  // names of the keymap's layouts and their source.
  const std::string& description() const { return description_; }

 private:
  struct Chars {
    char plain, shifted;
  };
  // The tables of every group of a compiled keymap.
  static KeyboardLayout fromKeymap(xkb_keymap* keymap, std::string description);
  const Chars* table(int group) const { return chars_[wrappedGroup(group)]; }

  Chars chars_[MAX_GROUPS][TYPING_KEYS] = {};
  int groups_ = 1;
  uint8_t places_[256] = {};
  std::string description_;
};
