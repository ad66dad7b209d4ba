#include "engine/KezInput.h"

#include <algorithm>
#include <cstring>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/SettingsSection.h"
#include "platform/PlatformMessageBox.h"
#include "platform/PlatformWindow.h"

using namespace InputCodes;

KEZ_IMPLEMENT_CLASS_NO_FACTORY(KezInput, "KezInput", KezInput);

namespace {

struct NamedRun {
  int firstCode;
  const char* names[84];
};

// English names of the keyboard codes that have one, by runs of consecutive codes.
const NamedRun KEYBOARD_NAMES[] = {
    {1, {"ESCAPE", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "MINUS", "EQUALS", "BACKSPACE", "TAB", "Q",
         "W", "E", "R", "T", "Y", "U", "I", "O", "P", "LBRACKET", "RBRACKET", "RETURN", "LCONTROL", "A", "S", "D",
         "F", "G", "H", "J", "K", "L", "SEMICOLON", "APOSTROPHE", "GRAVE", "LSHIFT", "BACKSLASH", "Z", "X", "C",
         "V", "B", "N", "M", "COMMA", "PERIOD", "SLASH", "RSHIFT", "MULTIPLY", "LALT", "SPACE", "CAPITAL", "F1",
         "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "NUMLOCK", "SCROLL", "NUMPAD7", "NUMPAD8",
         "NUMPAD9", "SUBTRACT", "NUMPAD4", "NUMPAD5", "NUMPAD6", "ADD", "NUMPAD1", "NUMPAD2", "NUMPAD3",
         "NUMPAD0", "DECIMAL"}},
    {86, {"OEM 102", "F11", "F12"}},
    {100, {"F13", "F14", "F15"}},
    {112, {"KANA"}},
    {115, {"ABNT C1"}},
    {121, {"CONVERT"}},
    {123, {"NOCONVERT"}},
    {125, {"YEN", "ABNT C2"}},
    {141, {"NUMPADEQUALS"}},
    {144, {"PREVTRACK", "AT", "COLON", "UNDERLINE", "KANJI", "STOP", "AX", "UNLABELED"}},
    {153, {"NEXTTRACK"}},
    {156, {"NUMPADENTER", "RCONTROL"}},
    {160, {"MUTE", "CALCULATOR", "PLAYPAUSE"}},
    {164, {"MEDIASTOP"}},
    {174, {"VOLUMEDOWN"}},
    {176, {"VOLUMEUP"}},
    {178, {"WEBHOME", "NUMPADCOMMA"}},
    {181, {"DIVIDE"}},
    {183, {"SYSRQ", "RALT"}},
    {197, {"PAUSE"}},
    {199, {"HOME", "UP", "PRIOR"}},
    {203, {"LEFT"}},
    {205, {"RIGHT"}},
    {207, {"END", "DOWN", "NEXT", "INSERT", "DELETE"}},
    {219, {"LWIN", "RWIN", "APPS", "POWER", "SLEEP"}},
    {227, {"WAKE"}},
    {229, {"WEBSEARCH", "WEBFAVORITES", "WEBREFRESH", "WEBSTOP", "WEBFORWARD", "WEBBACK", "MYCOMPUTER", "MAIL",
           "MEDIASELECT"}},
    {256, {"JOYUP", "JOYDOWN", "JOYLEFT", "JOYRIGHT"}},
    {304, {"MOUSEUP", "MOUSEDOWN", "MOUSELEFT", "MOUSERIGHT", "MOUSEBUTTON0", "MOUSEBUTTON1", "MOUSEBUTTON2",
           "MOUSEBUTTON3"}},
};

bool isDown(uint8_t state) { return (state & 0x80) != 0; }

// At most this many presses and releases of one key wait for the polls (two
// whole taps); beyond that the oldest tap is dropped, so a stalled frame
// cannot make a key lag behind by many frames.
constexpr uint8_t MAX_PENDING = 4;

// A device reports the state of a key or button: a change is one more
// transition for the polls to show. Key repeats change nothing. True when
// the state changed.
bool noteTransition(uint8_t& live, uint8_t& pending, bool down) {
  uint8_t state = down ? 0x80 : 0;
  if (live == state) return false;
  live = state;
  if (pending < MAX_PENDING) ++pending;
  else --pending;
  return true;
}

// The state a poll shows: the shown state with the oldest transition not yet
// shown applied to it.
uint8_t nextShown(uint8_t shown, uint8_t& pending) {
  if (pending == 0) return shown;
  --pending;
  return isDown(shown) ? 0 : 0x80;
}

// The graphics device's view (world units) and display (pixels); the
// defaults without one.
struct View {
  int32_t fovWidth = 800, fovHeight = 600, screenWidth = 800, screenHeight = 600;
  bool fullScreen = false;
};
View currentView() {
  View v;
  if (kez && kez->pKezGraphics) {
    const KezGraphics& g = *kez->pKezGraphics;
    v = {g.fovWidth, g.fovHeight, g.screenWidth, g.screenHeight, g.bFullScreen != 0 && !PlatformWindow::windowedOnly()};
  }
  return v;
}

}  // namespace

KezInput::KezInput() {
  KEZ_LOG("Starting...");
  std::memset(keys, 0, sizeof keys);
  std::memset(previousKeys, 0, sizeof previousKeys);

  readSettings();

  setDefaultKeyNames();
  if (PlatformWindow* window = PlatformWindow::instance()) {
    listenerId = window->addEventListener([this](const SDL_Event& e) { handleEvent(e); });
    passWindowSystemEvents();
  }

  if (bTrackKeyboard) {
    KEZ_LOG("Grabbing keyboard.");
    keyboardDevice = true;
  }
  if (bTrackMouse) {
    KEZ_LOG("Grabbing mouse.");
    mouseDevice = true;
  }
  if (bTrackJoystick) {
    bool subsystem = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    joystickSubsystem = subsystem;
    // Only the first joystick is used.
    if (!subsystem || SDL_NumJoysticks() <= 0) {
      KEZ_LOG("Did not find any joysticks.");
    } else if (!enumerateCallback(0, this)) {
      // A joystick that cannot be opened (its device file is not readable, say)
      // is left out; the game runs on without it.
      KEZ_LOG("Joystick initialization failed. Removing joystick...");
    } else {
      KEZ_LOG("Grabbing joystick.");
      // The axes report -1000..1000 with the dead zone in ten-thousandths of
      // the range; a dead zone outside 0..10000 is refused, which removes the
      // joystick.
      joystickRange = JOYSTICK_RANGE;
      double dz = joystickDeadZone * 10000.0;
      if (dz >= 0.0 && dz <= 10000.0) {
        joystickDeadZoneUnits = int32_t(dz);
        for (int axis = 0; axis < 2; ++axis)
          liveAxes[axis] = axis < SDL_JoystickNumAxes(joystickDevice) ? SDL_JoystickGetAxis(joystickDevice, axis) : 0;
      } else {
        KEZ_LOG("Error: Can't set deadzone X.");
        KEZ_LOG("Error: Can't set deadzone Y.");
        KEZ_LOG("Joystick initialization failed. Removing joystick...");
        releaseJoystick();
      }
    }
  }

  View view = currentView();
  // Integer halves, as the view's centre is given everywhere else.
  mousePosition = Vector3(float(view.fovWidth / 2), float(view.fovHeight / 2), 0.0f);
  mouseMax[0] = float(view.fovWidth);
  mouseMax[1] = float(view.fovHeight);
  KEZ_LOG("Started.");
}

KezInput::~KezInput() {
  if (listenerId)
    if (PlatformWindow* window = PlatformWindow::instance()) window->removeEventListener(listenerId);
  if (mouseAcquired) unacquireMouse();
  releaseJoystick();
  if (joystickSubsystem) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void KezInput::readSettings() {
  SettingsSection s(getClassInfo()->name);
  s.logMethod = "KezInput::KezInput";
  bTrackKeyboard = s.readBool("bTrackKeyboard", true) ? 1 : 0;
  bTrackMouse = s.readBool("bTrackMouse", true) ? 1 : 0;
  bTrackJoystick = s.readBool("bTrackJoystick", true) ? 1 : 0;
  // A dead zone outside 0..1 is kept as written: the joystick refuses it
  // when it is set up and is then left out.
  joystickDeadZone = s.readDouble("joystickDeadZone", 0.2);
}

bool KezInput::enumerateCallback(int deviceIndex, KezInput* self) {
  self->joystickDevice = SDL_JoystickOpen(deviceIndex);
  if (!self->joystickDevice) return false;
  const char* name = SDL_JoystickName(self->joystickDevice);
  // SDL knows one name per device: it serves as instance and product name.
  KEZ_LOG("Using joystick: %s (%s)", name ? name : "", name ? name : "");
  return true;
}

void KezInput::releaseJoystick() {
  if (joystickDevice) SDL_JoystickClose(joystickDevice);
  joystickDevice = nullptr;
  joystickAcquired = false;
}

void KezInput::setDefaultKeyNames() {
  for (int code = 0; code < KEY_CODES; ++code) keyNames[code] = Kez::format("%s-%d", "UNKNOWN", code);
  keyNames[0].clear();
  for (const NamedRun& run : KEYBOARD_NAMES)
    for (int i = 0; i < 84 && run.names[i]; ++i) keyNames[run.firstCode + i] = run.names[i];
  for (int b = 0; b < 32; ++b) keyNames[KEY_JOY_BUTTON0 + b] = Kez::format("JOYBUTTON%d", b);
}

int KezInput::keyCodeByName(const std::string& name) {
  if (name.empty()) return 0;
  for (const NamedRun& run : KEYBOARD_NAMES)
    for (int i = 0; i < 84 && run.names[i] && run.firstCode + i < 256; ++i)
      if (SDL_strcasecmp(run.names[i], name.c_str()) == 0) return run.firstCode + i;
  return 0;
}

void KezInput::placePointer(const Vector3& position) {
  pointerPlaced = true;
  placedPointer = Vector3(std::clamp(position.x, mouseMin[0], mouseMax[0]),
                          std::clamp(position.y, mouseMin[1], mouseMax[1]), 0.0f);
}

void KezInput::handleEvent(const SDL_Event& e) {
  // SDL sends its key event right after the X event of the same key.
  const int8_t x11Key = x11KeyJustSeen;
  x11KeyJustSeen = 0;
  switch (e.type) {
    case SDL_SYSWMEVENT: {
      X11Key x;
      if (!x11KeyOf(e, x)) break;
      // The keymap first: reading the display's also reads its group.
      const int code = keyboardLayout().keyCodeOfX11Key(x.code);
      group = x.group;
      if (code) {
        if (x.down) pressGroup[code] = uint8_t(group);
        noteKey(code, x.down);
        x11KeyJustSeen = x.down ? 1 : -1;
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      const SDL_Scancode scancode = e.key.keysym.scancode;
      const uint8_t code = keyCodeFromScancode(scancode);
      if (!code) break;
      if (down) {
        if (x11Key > 0) break;
        pressedByScancode[scancode] = true;
        pressGroup[code] = uint8_t(keyboardGroup());
      } else {
        if (x11Key < 0 && !pressedByScancode[scancode]) break;
        pressedByScancode[scancode] = false;
      }
      noteKey(code, down);
      break;
    }
    case SDL_MOUSEMOTION:
      // Motion counts only while the game holds the mouse.
      if (mouseAcquired && !bMouseReleased) {
        liveMotion[0] += e.motion.xrel;
        liveMotion[1] += e.motion.yrel;
      }
      break;
    case SDL_MOUSEWHEEL:
      if (mouseAcquired && !bMouseReleased) {
        int32_t y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        liveMotion[2] += y * WHEEL_DELTA;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = mouseButtonIndex(e.button.button);
      if (b >= 0) noteTransition(liveMouseButtons[b], pendingMouseButtons[b], e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_JOYAXISMOTION:
      if (joystickDevice && e.jaxis.which == SDL_JoystickInstanceID(joystickDevice) && e.jaxis.axis < 2)
        liveAxes[e.jaxis.axis] = e.jaxis.value;
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if (joystickDevice && e.jbutton.which == SDL_JoystickInstanceID(joystickDevice) && e.jbutton.button < 32)
        liveJoyButtons[e.jbutton.button] = e.type == SDL_JOYBUTTONDOWN ? 0x80 : 0;
      break;
    case SDL_JOYDEVICEREMOVED:
      if (joystickDevice && e.jdevice.which == SDL_JoystickInstanceID(joystickDevice)) joystickAcquired = false;
      break;
    case SDL_KEYMAPCHANGED:
      // The player switched layouts: the next character reads the new one.
      layout.reset();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        windowFocused = false;
        loseDevices();
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        windowFocused = true;
      }
      break;
    default:
      break;
  }
}

void KezInput::noteKey(int code, bool down) {
  if (!noteTransition(liveKeys[code], pendingKeys[code], down) || !down) return;
  // The character is the one of this moment: the Shift keys as they are
  // now, the group the key went down in (set by the caller).
  const bool leftShift = isDown(liveKeys[DIK_LSHIFT]);
  const bool shift = leftShift || isDown(liveKeys[DIK_RSHIFT]);
  const char character = keyboardLayout().character(code, shift, pressGroup[code]);
  // Past the bound, text goes and Backspace with it, but not a key that
  // ends a line of text (Return, Escape) or acts by itself, which has a
  // bound of its own. Whatever goes past it is nobody's, the key's state in
  // the table included.
  const bool text = uint8_t(character) >= 32 || character == 8;
  const bool pastBound = pendingTyped.size() >= MAX_TYPED_KEYS;
  pendingDropped[code] = pendingTyped.size() >= (text ? MAX_TYPED_KEYS : MAX_TYPED_KEYS + MAX_TYPED_COMMANDS);
  if (pendingDropped[code]) return;
  pendingTyped.push_back(
      {uint8_t(code), character, leftShift, pastBound ? KeyOwner::NOBODY : KeyOwner::GAME, pastBound});
}

// The window went to the background: every device is taken away and what it
// held is forgotten, so no key stays down behind another window.
void KezInput::loseDevices() {
  keyboardAcquired = false;
  joystickAcquired = false;
  if (mouseAcquired) unacquireMouse();
  // Whatever was shown down is released by the next poll that reads the device.
  for (int code = 0; code < 256; ++code) pendingKeys[code] = isDown(keys[code]) ? 1 : 0;
  for (int b = 0; b < 4; ++b) pendingMouseButtons[b] = isDown(mouseState.rgbButtons[b]) ? 1 : 0;
  pendingTyped.clear();
  std::memset(pendingDropped, 0, sizeof pendingDropped);
  std::memset(liveKeys, 0, sizeof liveKeys);
  std::memset(pressedByScancode, 0, sizeof pressedByScancode);
  std::memset(liveMouseButtons, 0, sizeof liveMouseButtons);
  std::memset(liveJoyButtons, 0, sizeof liveJoyButtons);
  std::memset(liveMotion, 0, sizeof liveMotion);
}

bool KezInput::acquireKeyboard() {
  keyboardAcquired = windowFocused;
  return keyboardAcquired;
}

bool KezInput::acquireMouse() {
  if (!windowFocused) return false;
  mouseAcquired = true;
  std::memset(liveMotion, 0, sizeof liveMotion);
  // Relative motion with a hidden cursor; headless drivers cannot do it, which
  // changes nothing for the readings.
  if (PlatformWindow::instance() && PlatformWindow::instance()->sdlWindow()) SDL_SetRelativeMouseMode(SDL_TRUE);
  return true;
}

void KezInput::unacquireMouse() {
  mouseAcquired = false;
  std::memset(liveMotion, 0, sizeof liveMotion);
  if (PlatformWindow::instance() && PlatformWindow::instance()->sdlWindow()) SDL_SetRelativeMouseMode(SDL_FALSE);
}

bool KezInput::acquireJoystick() {
  joystickAcquired = windowFocused && joystickDevice && SDL_JoystickGetAttached(joystickDevice);
  return joystickAcquired;
}

void KezInput::poll() {
  typed.clear();
  std::memset(dropped, 0, sizeof dropped);
  if (bTrackKeyboard) {
    std::memcpy(previousKeys, keys, sizeof keys);
    if (keyboardAcquired) {
      for (int code = 0; code < 256; ++code) keys[code] = nextShown(keys[code], pendingKeys[code]);
      typed.swap(pendingTyped);
      std::swap(dropped, pendingDropped);
      for (const TypedKey& key : typed) lastPressOwner[key.code] = key.owner;
      // A key whose last press was dropped is nobody's, whatever its kept
      // presses (all of them before that one) were.
      for (int code = 0; code < 256; ++code)
        if (dropped[code]) lastPressOwner[code] = KeyOwner::NOBODY;
      if (firstClaimant && !typed.empty()) firstClaimant(*this);
    } else {
      acquireKeyboard();
    }
  }

  if (bTrackMouse && !bMouseReleased) {
    previousMouseState = mouseState;
    if (mouseAcquired) {
      mouseState.lX = liveMotion[0];
      mouseState.lY = liveMotion[1];
      mouseState.lZ = liveMotion[2];
      for (int b = 0; b < 4; ++b) mouseState.rgbButtons[b] = nextShown(mouseState.rgbButtons[b], pendingMouseButtons[b]);
      std::memset(liveMotion, 0, sizeof liveMotion);
    } else {
      acquireMouse();
    }
    double s = mouseSensitivity;
    mouseDelta = Vector3(float(mouseState.lX * s), float(-mouseState.lY * s), float(mouseState.lZ * s));
    if (pointerPlaced) {
      // Exactly where it was placed (a sum of the old position and the
      // difference might be off in the last bit); the wheel adds up as usual.
      pointerPlaced = false;
      mouseDelta.x = placedPointer.x - mousePosition.x;
      mouseDelta.y = placedPointer.y - mousePosition.y;
      mousePosition = Vector3(placedPointer.x, placedPointer.y, mousePosition.z + mouseDelta.z);
    } else {
      mousePosition = mousePosition + mouseDelta;
    }
    if (!currentView().fullScreen && bReleaseMouseAtEdge &&
        (mousePosition.x < mouseMin[0] || mousePosition.x > mouseMax[0] || mousePosition.y < mouseMin[1] ||
         mousePosition.y > mouseMax[1]))
      setMousePosition(false, Vector3(0, 0, 0));
    if (mousePosition.x < mouseMin[0]) mousePosition.x = mouseMin[0];
    if (mousePosition.x > mouseMax[0]) mousePosition.x = mouseMax[0];
    if (mousePosition.y < mouseMin[1]) mousePosition.y = mouseMin[1];
    if (mousePosition.y > mouseMax[1]) mousePosition.y = mouseMax[1];
  }

  if (bTrackJoystick && joystickDevice) {
    previousJoystickState = joystickState;
    if (joystickAcquired) {
      joystickState.lX = scaleAxis(liveAxes[0], joystickRange, joystickDeadZoneUnits);
      joystickState.lY = scaleAxis(liveAxes[1], joystickRange, joystickDeadZoneUnits);
      std::memcpy(joystickState.rgbButtons, liveJoyButtons, sizeof liveJoyButtons);
    } else {
      acquireJoystick();
    }
    keys[KEY_JOY_UP] = joystickState.lY < 0 ? 0x80 : 0;
    keys[KEY_JOY_DOWN] = joystickState.lY > 0 ? 0x80 : 0;
    keys[KEY_JOY_LEFT] = joystickState.lX < 0 ? 0x80 : 0;
    keys[KEY_JOY_RIGHT] = joystickState.lX > 0 ? 0x80 : 0;
    std::memcpy(keys + KEY_JOY_BUTTON0, joystickState.rgbButtons, 32);
  }
}

int KezInput::firstNewKey() const {
  for (int code = 0; code < KEY_CODES; ++code)
    if (newlyDownForGame(code)) return code;
  return 0;
}

char KezInput::keyToAscii(int key) const {
  if (key <= 0 || key >= 256) return 0;
  bool shift = isDown(keys[DIK_LSHIFT]) || isDown(keys[DIK_RSHIFT]);
  const KeyboardLayout& l = keyboardLayout();
  return l.character(key, shift, isDown(keys[key]) ? pressGroup[key] : group);
}

const KeyboardLayout& KezInput::keyboardLayout() const {
  if (!layout) {
    // Without a display there is no keyboard of the system's to follow.
    std::optional<KeyboardLayout> system;
    group = 0;
    if (PlatformMessageBox::displayAvailable()) system = KeyboardLayout::fromDisplay(group);
    layout = system ? *system : KeyboardLayout();
    KEZ_LOG("Keyboard layout: %s.", layout->description().c_str());
  }
  return *layout;
}

int KezInput::keyboardGroup() const {
  keyboardLayout();
  return group;
}

void KezInput::setKeyboardLayout(const KeyboardLayout& newLayout, int newGroup) {
  layout = newLayout;
  group = newGroup;
}

bool KezInput::keyFor(char c, int& keyCode, bool& shift) const {
  return keyboardLayout().keyFor(c, keyCode, shift, keyboardGroup());
}

char KezInput::firstNewCharacter() const {
  for (int code = 1; code < 256; ++code)
    if (newlyDownForGame(code))
      if (char c = keyToAscii(code)) return c;
  return 0;
}

std::string KezInput::typedText() const {
  std::string text;
  for (const TypedKey& k : typed)
    if (k.character && k.owner == KeyOwner::GAME) text += k.character;
  return text;
}

void KezInput::claimTyped(size_t index, KeyOwner owner) {
  if (index >= typed.size()) return;
  TypedKey& key = typed[index];
  key.owner = owner;
  // The key stays down by its last press of the frame.
  if (dropped[key.code]) return;
  for (size_t later = index + 1; later < typed.size(); ++later)
    if (typed[later].code == key.code) return;
  lastPressOwner[key.code] = owner;
}

KezInput::KeyOwner KezInput::pressOwner(int code) const {
  return code > 0 && code < 256 ? lastPressOwner[code] : KeyOwner::GAME;
}

bool KezInput::downForGame(int code) const {
  return code > 0 && code < KEY_CODES && isDown(keys[code]) && pressOwner(code) == KeyOwner::GAME;
}

bool KezInput::newlyDownForGame(int code) const {
  return downForGame(code) && !isDown(previousKeys[code]);
}

bool KezInput::newlyDownBySomeone(int code) const {
  return code > 0 && code < KEY_CODES && isDown(keys[code]) && !isDown(previousKeys[code]) &&
         pressOwner(code) != KeyOwner::NOBODY;
}

bool KezInput::anyMouseButtonPressed() const {
  for (int b = 0; b < 4; ++b)
    if (isDown(mouseState.rgbButtons[b]) && !isDown(previousMouseState.rgbButtons[b])) return true;
  return false;
}

void KezInput::setMousePosition(bool acquire, const Vector3& position) {
  if (!mouseDevice) return;
  if (acquire && !bMouseReleased) return;
  if (!acquire && bMouseReleased) return;
  View view = currentView();
  if (acquire) {
    acquireMouse();
    mouseDelta = Vector3(0, 0, 0);
    bMouseReleased = 0;
    if (!(position == Vector3(0, 0, 0)) && view.screenWidth > 0 && view.screenHeight > 0) {
      // Window pixels (y downward) to view units (y upward).
      mousePosition.x = float(double(view.fovWidth) / view.screenWidth * position.x);
      mousePosition.y = float(double(view.fovHeight) / view.screenHeight * (view.screenHeight - position.y));
      mousePosition.z = 0.0f;
    }
  } else {
    unacquireMouse();
    bMouseReleased = 1;
    mouseDelta = Vector3(0, 0, 0);
    // Put the system cursor where the pointer was.
    if (view.fovWidth > 0 && view.fovHeight > 0) {
      double px = double(view.screenWidth) / view.fovWidth * mousePosition.x;
      double py = double(view.screenHeight) / view.fovHeight * mousePosition.y;
      if (PlatformWindow* window = PlatformWindow::instance())
        if (window->sdlWindow()) SDL_WarpMouseInWindow(window->sdlWindow(), int(px), int(view.screenHeight - py));
    }
  }
}
