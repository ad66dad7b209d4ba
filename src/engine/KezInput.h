#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ClassInfo.h"
#include "engine/KezMath.h"
#include "platform/InputCodes.h"
#include "platform/KeyboardLayout.h"

// The engine's input part: keyboard, mouse and one joystick, read once per
// frame into one table of 312 key codes (current and previous frame), the raw
// mouse and joystick readings, a pointer position in view units and a display
// name for every code.
//
// Key codes: 0-255 keyboard codes (InputCodes::DIK_*), 256-259 joystick up,
// down, left, right, 260-271 no key, 272-303 joystick buttons 0-31, 304-311 the
// mouse's directions and buttons (named, never pressed). A code is down when
// bit 0x80 of its byte is set.
//
// The devices are fed by the window's events (SDL keyboard, mouse and joystick
// events; on X11 a key by the X key code of the window system's event before
// SDL's, which names the key's place) and read by `poll`. Like the devices it
// stands for, a device must be acquired before it can be read: the first poll
// acquires it, so that frame still sees everything released, and a device is
// lost while the window is not in front.
//
// Typing is kept apart from the key table: every keyboard key that went down
// since the previous poll, in the order it went down, with what it typed at
// that moment (typedKeys). The table shows at most one change of a key a
// frame and its characters follow the Shift keys at the frame's end, which
// loses and changes letters when several keys go down between two frames.
class KezInput : public RuntimeObject {
  KEZ_DECLARE_CLASS(KezInput)
 public:
  static constexpr int KEY_CODES = 312;
  static constexpr int KEY_JOY_UP = 256;
  static constexpr int KEY_JOY_DOWN = 257;
  static constexpr int KEY_JOY_LEFT = 258;
  static constexpr int KEY_JOY_RIGHT = 259;
  static constexpr int KEY_JOY_BUTTON0 = 272;
  static constexpr int KEY_MOUSE_UP = 304;
  static constexpr int JOYSTICK_RANGE = 1000;
  // At most this many key presses wait for the next poll; later ones are
  // dropped until a poll takes them, so a stalled program cannot gather
  // presses without limit. Past it, keys that type no text (Return, Escape,
  // Shift) are still kept, up to MAX_TYPED_COMMANDS more, for the line of
  // text they may end. A dropped press is nobody's (see KeyOwner): only the
  // key table's held state still shows its key down.
  static constexpr size_t MAX_TYPED_KEYS = 256;
  static constexpr size_t MAX_TYPED_COMMANDS = 64;

  // Whose a key press is. Every press is the game's (the screens and the
  // game beneath them) unless the console or a chat line takes it: a key
  // typed into a line of text is text there and nothing else. A press kept
  // past MAX_TYPED_KEYS is nobody's unless the console or a chat line takes
  // it, and a dropped one is nobody's: what a stalled program could not
  // keep in order is no press to any reader of presses (typed text, newly
  // down keys, downForGame). A key held down is still down in the key table
  // (`keys`), whose readers see it whatever became of its press: steering,
  // Ctrl, Alt and Shift as modifiers, the chat key held (RootObject), the
  // console's Page Up and Page Down, and the debug keys (F1, F2, F3, F10,
  // F11).
  enum class KeyOwner : uint8_t { GAME, CONSOLE, CHAT, NOBODY };

  // A keyboard key that went down, as it was at that moment.
  struct TypedKey {
    uint8_t code = 0;  // keyboard code, 1-255
    // What it typed on the layout in use, in the keymap group then in
    // effect, with Shift if either Shift key was down (keyToAscii's
    // characters); 0 for a key that types nothing.
    char character = 0;
    bool leftShift = false;  // the left Shift key was down
    KeyOwner owner = KeyOwner::GAME;
    // Kept past MAX_TYPED_KEYS (a key that types no text): it may end a
    // line of text open before it, and nothing more.
    bool pastBound = false;
  };

  KezInput();
  ~KezInput() override;
  KezInput(const KezInput&) = delete;
  KezInput& operator=(const KezInput&) = delete;

  // Reads all devices; once per frame while the window is in front.
  void poll();
  // firstNewKey, firstNewCharacter and typedText read the game's presses
  // only: not what was typed into the console or a chat line (claimTyped),
  // nor a press that is nobody's.
  // The lowest code down now and not at the previous poll; 0 when none.
  int firstNewKey() const;
  // The character a keyboard code types on the keyboard layout in use, only
  // the Shift keys counting (a code page 1252 byte); 0 for code 0, codes
  // from 256 on, and keys that type nothing. A key that is down types in
  // the group of the keymap that was in effect when it went down, any other
  // key in the group in effect now.
  char keyToAscii(int key) const;
  // One character for this frame: that of the lowest new keyboard code that
  // types one, Shift applied; 0 when none. Unlike keyToAscii(firstNewKey()),
  // a Shift key going down in the same frame as a letter does not hide the
  // letter but makes it a capital. For what reads one key a frame (menu
  // hotkeys, a list's letter); text is taken from typedKeys, as two keys
  // going down in one frame give only one of them here.
  char firstNewCharacter() const;
  // Every keyboard key that went down between the previous poll that read
  // the keyboard and this one, in the order it went down (a key pressed and
  // released in between included, key repeats not); empty in a frame that
  // did not read the keyboard.
  const std::vector<TypedKey>& typedKeys() const { return typed; }
  // The characters of typedKeys in order, the keys that type nothing left
  // out (Enter is 13, Backspace 8).
  std::string typedText() const;

  // The one answer to "whose are the keys now": each press in typedKeys
  // carries its owner. A poll gives every press of the frame to the game
  // (nobody a press past MAX_TYPED_KEYS, or a key whose last press it
  // dropped), then lets firstClaimant take its own. A chat line takes its
  // keys from what is left, in the order they went down, in the network
  // game's world tick. Before that in a frame the one reader of the game's
  // presses is the screen stack's Escape, which acts only on a top screen
  // that Escape closes, and the network game's screen, on top while its
  // world ticks, is not one: so no reader takes a line's key as the game's.
  // A key whose press another owner took is not the game's while it stays
  // down, even after that owner is gone: the Return that sent a chat line
  // fires no missile. A press whose key went down again later in the
  // frame, or whose last press was dropped, leaves the key's owner as it is.
  void claimTyped(size_t index, KeyOwner owner);
  // Whose the press was that put `code` down last; the game's for a key
  // never claimed and for every code that is not a keyboard key.
  KeyOwner pressOwner(int code) const;
  // `code` is down, and by a press of the game's.
  bool downForGame(int code) const;
  // `code` went down since the previous poll, by a press of the game's.
  bool newlyDownForGame(int code) const;
  // `code` went down since the previous poll, by a press that is someone's
  // (the game's, the console's or a chat line's): for the keys that act
  // whatever is open, the screenshot key. A press a stalled program could
  // not keep is no one's and does nothing.
  bool newlyDownBySomeone(int code) const;
  // Run by every poll that shows key presses, before anyone reads them: the
  // console, set by the engine, which takes what is typed while it is open.
  std::function<void(KezInput&)> firstClaimant;
  // The layout typed text follows: the one set last, else the system's,
  // read (and logged) on first use and again after the system's keymap
  // changed. The system's is the display's keymap with all its groups;
  // without a display, or when it cannot be read, the US layout.
  const KeyboardLayout& keyboardLayout() const;
  // The group of that keymap in effect now: the one the last X key event
  // carried, else the one the keymap was read or set in. A switch between
  // groups (Alt+Shift between "us" and "ru", say) changes the state, not
  // the keymap: each key event says which group it happened in.
  int keyboardGroup() const;
  void setKeyboardLayout(const KeyboardLayout& layout, int group = 0);
  // The key that types `c` in the layout and group in use, and whether it
  // needs Shift; false when no key types it.
  bool keyFor(char c, int& keyCode, bool& shift) const;
  // True when a mouse button went down since the previous reading.
  bool anyMouseButtonPressed() const;
  // Hands the mouse between the game (acquire true) and the system cursor.
  // On acquiring, a non-zero `position` is a window position in pixels (y
  // downward) that becomes the pointer.
  void setMousePosition(bool acquire, const Vector3& position);

  // Puts the pointer at `position` (view units from the left and bottom
  // edges) in the next poll that reads the mouse, as if the mouse had moved
  // there: that frame's delta is the distance moved. A place outside the
  // pointer's rectangle is taken to its edge, so a placement never hands the
  // mouse to the system cursor. Scripted input places the pointer so.
  void placePointer(const Vector3& position);

  // Names every code in English: keyboard keys, "JOYUP".."JOYBUTTON31",
  // "MOUSEUP".."MOUSEBUTTON3", the rest "UNKNOWN-<code>", code 0 empty. The
  // text tables replace these with the chosen language's names.
  void setDefaultKeyNames();
  // The keyboard code (1-255) of an English key name as setDefaultKeyNames
  // gives it ("RETURN", "F9"; letters in any case); 0 for any other name.
  static int keyCodeByName(const std::string& name);

  // Opens joystick `deviceIndex` for `self`; false when it cannot be opened.
  static bool enumerateCallback(int deviceIndex, KezInput* self);

  // Feeds one window event to the devices (the window's event loop calls it).
  void handleEvent(const SDL_Event& event);

  uint8_t bTrackKeyboard = 0;
  uint8_t bTrackMouse = 0;
  uint8_t bMouseReleased = 0;
  uint8_t bTrackJoystick = 0;
  uint8_t keys[KEY_CODES];
  uint8_t previousKeys[KEY_CODES];
  InputCodes::DIMOUSESTATE mouseState;
  InputCodes::DIMOUSESTATE previousMouseState;
  InputCodes::DIJOYSTATE previousJoystickState;
  InputCodes::DIJOYSTATE joystickState;
  // The devices; false/null when absent.
  bool keyboardDevice = false;
  bool mouseDevice = false;
  SDL_Joystick* joystickDevice = nullptr;
  std::string keyNames[KEY_CODES];
  float mouseMin[2] = {0, 0};
  float mouseMax[2] = {0, 0};
  double mouseSensitivity = 1.0;
  Vector3 mousePosition;
  Vector3 mouseDelta;
  uint8_t bReleaseMouseAtEdge = 0;
  double joystickDeadZone = 0.2;

 private:
  void readSettings();
  void releaseJoystick();
  bool acquireKeyboard();
  bool acquireMouse();
  void unacquireMouse();
  bool acquireJoystick();
  void loseDevices();
  // A keyboard key reported down or up by an event: one more transition for
  // the key table, and a press for typing when it went down.
  void noteKey(int code, bool down);

  int listenerId = 0;
  bool windowFocused = true;
  bool joystickSubsystem = false;
  // Acquisition of each device.
  bool keyboardAcquired = false, mouseAcquired = false, joystickAcquired = false;
  // What the devices report between two polls.
  uint8_t liveKeys[256] = {};
  int32_t liveMotion[3] = {0, 0, 0};
  uint8_t liveMouseButtons[4] = {0, 0, 0, 0};
  // Presses and releases of keys and mouse buttons that no poll has shown
  // yet. A poll shows at most one of them per key, so a key pressed and
  // released between two polls is down for exactly one frame instead of
  // being lost.
  uint8_t pendingKeys[256] = {};
  uint8_t pendingMouseButtons[4] = {0, 0, 0, 0};
  int16_t liveAxes[2] = {0, 0};
  uint8_t liveJoyButtons[32] = {};
  // A keyboard key is taken from its place: the X key event before SDL's key
  // event presses or releases it, and SDL's event then changes nothing. This
  // is +1 or -1 while the last event was such an X press or release.
  int8_t x11KeyJustSeen = 0;
  // SDL key events with no X key event before them (the keys the input method
  // keeps to itself, a dead key and the key composed with it; the program's
  // own events) press the code of SDL's scancode; a key pressed so releases
  // that code whatever its release comes with.
  bool pressedByScancode[SDL_NUM_SCANCODES] = {};
  int32_t joystickRange = JOYSTICK_RANGE;
  int32_t joystickDeadZoneUnits = 0;
  // A placement of the pointer waiting for the next poll.
  bool pointerPlaced = false;
  Vector3 placedPointer;
  // The keyboard layout; none until the first use reads the system's.
  mutable std::optional<KeyboardLayout> layout;
  // The group in effect, and the one each keyboard key last went down in.
  mutable int group = 0;
  uint8_t pressGroup[256] = {};
  // Key presses not yet shown by a poll, and those the last poll showed.
  std::vector<TypedKey> pendingTyped;
  std::vector<TypedKey> typed;
  // The keys whose last press was dropped past the bound, not yet shown by
  // a poll, and those of the last poll.
  bool pendingDropped[256] = {};
  bool dropped[256] = {};
  // Whose the last press of each keyboard key was.
  KeyOwner lastPressOwner[256] = {};
};
