#pragma once
#include <SDL.h>

#include <cstdint>

// The keyboard scan codes, mouse and joystick records that the engine's input
// part was written for, and the translation from SDL's physical key codes.
namespace InputCodes {

// Keyboard codes (0-255). Keys that send an extension prefix (arrows, Insert,
// Home, keypad Enter, right Control and Alt, the Windows keys, ...) sit at
// 0x80 + their base code.
enum : uint8_t {
  DIK_ESCAPE = 0x01, DIK_1 = 0x02, DIK_2 = 0x03, DIK_3 = 0x04, DIK_4 = 0x05, DIK_5 = 0x06, DIK_6 = 0x07,
  DIK_7 = 0x08, DIK_8 = 0x09, DIK_9 = 0x0A, DIK_0 = 0x0B, DIK_MINUS = 0x0C, DIK_EQUALS = 0x0D,
  DIK_BACK = 0x0E, DIK_TAB = 0x0F, DIK_Q = 0x10, DIK_W = 0x11, DIK_E = 0x12, DIK_R = 0x13, DIK_T = 0x14,
  DIK_Y = 0x15, DIK_U = 0x16, DIK_I = 0x17, DIK_O = 0x18, DIK_P = 0x19, DIK_LBRACKET = 0x1A,
  DIK_RBRACKET = 0x1B, DIK_RETURN = 0x1C, DIK_LCONTROL = 0x1D, DIK_A = 0x1E, DIK_S = 0x1F, DIK_D = 0x20,
  DIK_F = 0x21, DIK_G = 0x22, DIK_H = 0x23, DIK_J = 0x24, DIK_K = 0x25, DIK_L = 0x26, DIK_SEMICOLON = 0x27,
  DIK_APOSTROPHE = 0x28, DIK_GRAVE = 0x29, DIK_LSHIFT = 0x2A, DIK_BACKSLASH = 0x2B, DIK_Z = 0x2C,
  DIK_X = 0x2D, DIK_C = 0x2E, DIK_V = 0x2F, DIK_B = 0x30, DIK_N = 0x31, DIK_M = 0x32, DIK_COMMA = 0x33,
  DIK_PERIOD = 0x34, DIK_SLASH = 0x35, DIK_RSHIFT = 0x36, DIK_MULTIPLY = 0x37, DIK_LMENU = 0x38,
  DIK_SPACE = 0x39, DIK_CAPITAL = 0x3A, DIK_F1 = 0x3B, DIK_F2 = 0x3C, DIK_F3 = 0x3D, DIK_F4 = 0x3E,
  DIK_F5 = 0x3F, DIK_F6 = 0x40, DIK_F7 = 0x41, DIK_F8 = 0x42, DIK_F9 = 0x43, DIK_F10 = 0x44,
  DIK_NUMLOCK = 0x45, DIK_SCROLL = 0x46, DIK_NUMPAD7 = 0x47, DIK_NUMPAD8 = 0x48, DIK_NUMPAD9 = 0x49,
  DIK_SUBTRACT = 0x4A, DIK_NUMPAD4 = 0x4B, DIK_NUMPAD5 = 0x4C, DIK_NUMPAD6 = 0x4D, DIK_ADD = 0x4E,
  DIK_NUMPAD1 = 0x4F, DIK_NUMPAD2 = 0x50, DIK_NUMPAD3 = 0x51, DIK_NUMPAD0 = 0x52, DIK_DECIMAL = 0x53,
  DIK_OEM_102 = 0x56, DIK_F11 = 0x57, DIK_F12 = 0x58, DIK_F13 = 0x64, DIK_F14 = 0x65, DIK_F15 = 0x66,
  DIK_KANA = 0x70, DIK_ABNT_C1 = 0x73, DIK_CONVERT = 0x79, DIK_NOCONVERT = 0x7B, DIK_YEN = 0x7D,
  DIK_ABNT_C2 = 0x7E, DIK_NUMPADEQUALS = 0x8D, DIK_PREVTRACK = 0x90, DIK_AT = 0x91, DIK_COLON = 0x92,
  DIK_UNDERLINE = 0x93, DIK_KANJI = 0x94, DIK_STOP = 0x95, DIK_AX = 0x96, DIK_UNLABELED = 0x97,
  DIK_NEXTTRACK = 0x99, DIK_NUMPADENTER = 0x9C, DIK_RCONTROL = 0x9D, DIK_MUTE = 0xA0, DIK_CALCULATOR = 0xA1,
  DIK_PLAYPAUSE = 0xA2, DIK_MEDIASTOP = 0xA4, DIK_VOLUMEDOWN = 0xAE, DIK_VOLUMEUP = 0xB0, DIK_WEBHOME = 0xB2,
  DIK_NUMPADCOMMA = 0xB3, DIK_DIVIDE = 0xB5, DIK_SYSRQ = 0xB7, DIK_RMENU = 0xB8, DIK_PAUSE = 0xC5,
  DIK_HOME = 0xC7, DIK_UP = 0xC8, DIK_PRIOR = 0xC9, DIK_LEFT = 0xCB, DIK_RIGHT = 0xCD, DIK_END = 0xCF,
  DIK_DOWN = 0xD0, DIK_NEXT = 0xD1, DIK_INSERT = 0xD2, DIK_DELETE = 0xD3, DIK_LWIN = 0xDB, DIK_RWIN = 0xDC,
  DIK_APPS = 0xDD, DIK_POWER = 0xDE, DIK_SLEEP = 0xDF, DIK_WAKE = 0xE3, DIK_WEBSEARCH = 0xE5,
  DIK_WEBFAVORITES = 0xE6, DIK_WEBREFRESH = 0xE7, DIK_WEBSTOP = 0xE8, DIK_WEBFORWARD = 0xE9,
  DIK_WEBBACK = 0xEA, DIK_MYCOMPUTER = 0xEB, DIK_MAIL = 0xEC, DIK_MEDIASELECT = 0xED,
};

// One mouse reading: relative motion in counts, wheel in 120ths of a notch,
// four buttons (0 left, 1 right, 2 middle, 3 first side button), 0x80 = down.
struct DIMOUSESTATE {
  int32_t lX = 0, lY = 0, lZ = 0;
  uint8_t rgbButtons[4] = {0, 0, 0, 0};
};

// One joystick reading (80 bytes of fields): axes in the range the device was
// given, 32 buttons with 0x80 = down.
struct DIJOYSTATE {
  int32_t lX = 0, lY = 0, lZ = 0;
  int32_t lRx = 0, lRy = 0, lRz = 0;
  int32_t rglSlider[2] = {0, 0};
  uint32_t rgdwPOV[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  uint8_t rgbButtons[32] = {};
};

// Wheel counts per notch.
constexpr int32_t WHEEL_DELTA = 120;

// The keyboard code of a physical key; 0 for keys the table does not know.
uint8_t keyCodeFromScancode(SDL_Scancode scancode);

// A physical key that has the keyboard code; SDL_SCANCODE_UNKNOWN when none has.
SDL_Scancode scancodeFromKeyCode(uint8_t code);

// SDL's scancodes on X11 partly follow what the layout makes a key type (a
// Caps Lock key made a Control key arrives as Control). The window system's
// own event, which SDL passes on just before its key event, carries the X
// key code, and the keymap names the key's place by it. This asks SDL to
// pass the window system's events on.
void passWindowSystemEvents();
// An X key press or release: the key's X key code, and the keymap group in
// effect when it happened (from 0), which the event's state carries.
struct X11Key {
  unsigned code = 0;
  bool down = false;
  int group = 0;
};
// The key of a window-system event that is an X key press or release; false
// for every other event.
bool x11KeyOf(const SDL_Event& event, X11Key& key);

// The mouse button index (0-3) of an SDL button, -1 for others.
int mouseButtonIndex(uint8_t sdlButton);

// An SDL axis value (-32768..32767) on a range of -range..range with a dead
// zone given in ten-thousandths of the range: inside the dead zone the axis
// reads 0, outside it the remaining travel is spread over the whole range.
int32_t scaleAxis(int16_t value, int32_t range, int32_t deadZone);

}  // namespace InputCodes
