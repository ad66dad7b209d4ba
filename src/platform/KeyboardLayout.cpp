/*
 * Builds the character tables and the X-key-code-to-keyboard-code map that KeyboardLayout answers
 * from. The default constructor copies the built-in US table into group 0. fromNames and
 * fromDisplay each compile an XKB keymap, one from rule names and the other from the X server's
 * core keyboard over XCB, and pass it to fromKeymap. fromKeymap looks each key up by its XKB name,
 * records its place, and asks an xkb_state what the key types in each group, with and without
 * Shift, as a code page 1252 byte. character and keyFor read those tables through table(), which
 * wraps the group number.
 */
#include "platform/KeyboardLayout.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "platform/InputCodes.h"

namespace {

// The US layout, codes 0x00-0x58. The keypad's digit keys are its navigation
// keys (Home, Up, ...) and type nothing.
constexpr char US_LAYOUT[KeyboardLayout::TYPING_KEYS][2] = {
    {0, 0},      {27, 27},     {'1', '!'},   {'2', '@'},  {'3', '#'},   {'4', '$'},  {'5', '%'},  {'6', '^'},
    {'7', '&'},  {'8', '*'},   {'9', '('},   {'0', ')'},  {'-', '_'},   {'=', '+'},  {8, 8},      {9, 9},
    {'q', 'Q'},  {'w', 'W'},   {'e', 'E'},   {'r', 'R'},  {'t', 'T'},   {'y', 'Y'},  {'u', 'U'},  {'i', 'I'},
    {'o', 'O'},  {'p', 'P'},   {'[', '{'},   {']', '}'},  {13, 13},     {0, 0},      {'a', 'A'},  {'s', 'S'},
    {'d', 'D'},  {'f', 'F'},   {'g', 'G'},   {'h', 'H'},  {'j', 'J'},   {'k', 'K'},  {'l', 'L'},  {';', ':'},
    {'\'', '"'}, {'`', '~'},   {0, 0},       {'\\', '|'}, {'z', 'Z'},   {'x', 'X'},  {'c', 'C'},  {'v', 'V'},
    {'b', 'B'},  {'n', 'N'},   {'m', 'M'},   {',', '<'},  {'.', '>'},   {'/', '?'},  {0, 0},      {'*', '*'},
    {0, 0},      {' ', ' '},   {0, 0},       {0, 0},      {0, 0},       {0, 0},      {0, 0},      {0, 0},
    {0, 0},      {0, 0},       {0, 0},       {0, 0},      {0, 0},       {0, 0},      {0, 0},      {0, 0},
    {0, 0},      {0, 0},       {'-', '-'},   {0, 0},      {0, 0},       {0, 0},      {'+', '+'},  {0, 0},
    {0, 0},      {0, 0},       {0, 0},       {0, 0},      {0, 0},       {0, 0},      {'\\', '|'}, {0, 0},
    {0, 0},
};

// The XKB name of the key at each keyboard code (its place on the keyboard,
// whatever it types), null where no key is looked up.
constexpr const char* XKB_KEY_NAMES[KeyboardLayout::TYPING_KEYS] = {
    nullptr, "ESC",  "AE01", "AE02", "AE03", "AE04", "AE05", "AE06", "AE07", "AE08", "AE09", "AE10",
    "AE11",  "AE12", "BKSP", "TAB",  "AD01", "AD02", "AD03", "AD04", "AD05", "AD06", "AD07", "AD08",
    "AD09",  "AD10", "AD11", "AD12", "RTRN", "LCTL", "AC01", "AC02", "AC03", "AC04", "AC05", "AC06",
    "AC07",  "AC08", "AC09", "AC10", "AC11", "TLDE", "LFSH", "BKSL", "AB01", "AB02", "AB03", "AB04",
    "AB05",  "AB06", "AB07", "AB08", "AB09", "AB10", "RTSH", "KPMU", "LALT", "SPCE", "CAPS", "FK01",
    "FK02",  "FK03", "FK04", "FK05", "FK06", "FK07", "FK08", "FK09", "FK10", "NMLK", "SCLK", "KP7",
    "KP8",   "KP9",  "KPSU", "KP4",  "KP5",  "KP6",  "KPAD", "KP1",  "KP2",  "KP3",  "KP0",  "KPDL",
    nullptr, nullptr, "LSGT", "FK11", "FK12",
};

// The XKB names of the keys past the typing block whose place has a keyboard
// code: the extended keys at 0x80 + code among them.
struct NamedKey {
  const char* name;
  uint8_t code;
};
// fromKeymap looks these up before the typing block, so where both tables reach the same X key
// code, the code from this list is kept.
constexpr NamedKey MORE_XKB_KEY_NAMES[] = {
    {"FK13", InputCodes::DIK_F13},        {"FK14", InputCodes::DIK_F14},        {"FK15", InputCodes::DIK_F15},
    {"HKTG", InputCodes::DIK_KANA},       {"AB11", InputCodes::DIK_ABNT_C1},    {"HENK", InputCodes::DIK_CONVERT},
    {"MUHE", InputCodes::DIK_NOCONVERT},  {"AE13", InputCodes::DIK_YEN},        {"KPEQ", InputCodes::DIK_NUMPADEQUALS},
    {"KPEN", InputCodes::DIK_NUMPADENTER}, {"RCTL", InputCodes::DIK_RCONTROL},  {"MUTE", InputCodes::DIK_MUTE},
    {"VOL-", InputCodes::DIK_VOLUMEDOWN}, {"VOL+", InputCodes::DIK_VOLUMEUP},   {"KPDV", InputCodes::DIK_DIVIDE},
    {"PRSC", InputCodes::DIK_SYSRQ},      {"RALT", InputCodes::DIK_RMENU},      {"PAUS", InputCodes::DIK_PAUSE},
    {"HOME", InputCodes::DIK_HOME},       {"UP", InputCodes::DIK_UP},           {"PGUP", InputCodes::DIK_PRIOR},
    {"LEFT", InputCodes::DIK_LEFT},       {"RGHT", InputCodes::DIK_RIGHT},      {"END", InputCodes::DIK_END},
    {"DOWN", InputCodes::DIK_DOWN},       {"PGDN", InputCodes::DIK_NEXT},       {"INS", InputCodes::DIK_INSERT},
    {"DELE", InputCodes::DIK_DELETE},     {"LWIN", InputCodes::DIK_LWIN},       {"RWIN", InputCodes::DIK_RWIN},
    {"COMP", InputCodes::DIK_APPS},       {"POWR", InputCodes::DIK_POWER},
};

// Code page 1252's characters between 0x80 and 0x9F, by code point.
struct Extra {
  char32_t codePoint;
  unsigned char byte;
};
// Every code point here is at or above U+0152, so U+0080-U+009F match none of them and give 0;
// e.g. U+2026 gives 0x85.
constexpr Extra CP1252_EXTRAS[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

// A typed code point as a code page 1252 byte; 0 for none.
char codePage1252(char32_t c) {
  // In ASCII and in 0xA0-0xFF the code point is the byte, e.g. U+00E9 gives 0xE9; xkb's 0 for a
  // key that types nothing also returns 0 here.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
  for (const Extra& e : CP1252_EXTRAS)
    if (e.codePoint == c) return char(e.byte);
  // Any other code point, such as Cyrillic, types nothing in this table.
  return 0;
}

// Deleters that let unique_ptr release each libxkbcommon and XCB object on every early return.
struct ContextFree {
  void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapFree {
  void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
struct StateFree {
  void operator()(xkb_state* s) const { xkb_state_unref(s); }
};
struct ConnectionFree {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// A context that reads no XKB_DEFAULT_* variables: the names asked for (or
// the display's keymap) decide alone. A name it cannot find is an answer
// (no layout), not a message on stderr.
std::unique_ptr<xkb_context, ContextFree> newContext() {
  std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  // A null context is returned as is, and both callers turn it into nullopt.
  if (context) xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
  return context;
}

}  // namespace

// groups_ stays 1, so table() always lands on group 0, and places_ stays all zero, so
// keyCodeOfX11Key answers 0 for every key.
KeyboardLayout::KeyboardLayout() : description_("US (built in)") {
  for (int code = 0; code < TYPING_KEYS; ++code) chars_[0][code] = {US_LAYOUT[code][0], US_LAYOUT[code][1]};
}

// Starts from the default layout, but the loop below rewrites the row of every kept group for
// every typing code, clearing it to {0,0} first.
KeyboardLayout KeyboardLayout::fromKeymap(xkb_keymap* keymap, std::string description) {
  KeyboardLayout layout;
  layout.description_ = std::move(description);
  // A keymap that reports 0 layouts counts as one group, and one with more than four keeps its
  // first four; e.g. "us,ru" gives 2.
  layout.groups_ = int(std::clamp<xkb_layout_index_t>(xkb_keymap_num_layouts(keymap), 1, MAX_GROUPS));
  // When this is null, every row stays {0,0}, but places_ is still filled.
  std::unique_ptr<xkb_state, StateFree> state(xkb_state_new(keymap));
  const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
  // A keymap with no Shift modifier gets an empty mask, so its shifted column repeats the plain
  // one.
  const xkb_mod_mask_t shift = shiftIndex == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t(1) << shiftIndex;
  // A name finds its key through the keymap's aliases too; a key the table
  // names twice keeps its first code.
  auto place = [&](const char* name, int code) {
    // A null table entry or an unknown name gives XKB_KEYCODE_INVALID, which is past places_ and
    // so is never recorded.
    const xkb_keycode_t key = name ? xkb_keymap_key_by_name(keymap, name) : XKB_KEYCODE_INVALID;
    if (key < std::size(layout.places_) && !layout.places_[key]) layout.places_[key] = uint8_t(code);
    return key;
  };
  // The extended keys come first, so the typing block cannot overwrite a place they have claimed.
  for (const NamedKey& k : MORE_XKB_KEY_NAMES) place(k.name, k.code);
  for (int code = 0; code < TYPING_KEYS; ++code) {
    const xkb_keycode_t key = place(XKB_KEY_NAMES[code], code);
    for (int group = 0; group < layout.groups_; ++group) {
      Chars& chars = layout.chars_[group][code];
      chars = {0, 0};
      // A key the keymap lacks, or a missing state, leaves the row typing nothing in every group.
      if (!state || key == XKB_KEYCODE_INVALID) continue;
      // Nothing locked (no Caps Lock, no Num Lock): the group alone, and
      // Shift. A key with fewer groups than the keymap wraps as XKB wraps it.
      xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, xkb_layout_index_t(group));
      chars.plain = codePage1252(xkb_state_key_get_utf32(state.get(), key));
      xkb_state_update_mask(state.get(), shift, 0, 0, 0, 0, xkb_layout_index_t(group));
      chars.shifted = codePage1252(xkb_state_key_get_utf32(state.get(), key));
    }
  }
  return layout;
}

std::optional<KeyboardLayout> KeyboardLayout::fromNames(const std::string& layout, const std::string& variant) {
  auto context = newContext();
  // An empty layout is refused before compiling, so it never falls back to a default; an empty
  // variant is allowed.
  if (!context || layout.empty()) return std::nullopt;
  xkb_rule_names names = {};
  names.layout = layout.c_str();
  names.variant = variant.c_str();
  std::unique_ptr<xkb_keymap, KeymapFree> keymap(
      xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return std::nullopt;
  // e.g. layout "de" with variant "nodeadkeys" is described as "de(nodeadkeys)".
  return fromKeymap(keymap.get(), variant.empty() ? layout : layout + "(" + variant + ")");
}

std::optional<KeyboardLayout> KeyboardLayout::fromDisplay(int& group) {
  // A null display name makes XCB use DISPLAY, and the deleter closes the connection on every
  // return.
  std::unique_ptr<xcb_connection_t, ConnectionFree> connection(xcb_connect(nullptr, nullptr));
  if (!connection || xcb_connection_has_error(connection.get())) return std::nullopt;
  if (!xkb_x11_setup_xkb_extension(connection.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
    return std::nullopt;
  const int32_t device = xkb_x11_get_core_keyboard_device_id(connection.get());
  auto context = newContext();
  if (device < 0 || !context) return std::nullopt;
  std::unique_ptr<xkb_keymap, KeymapFree> keymap(
      xkb_x11_keymap_new_from_device(context.get(), connection.get(), device, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return std::nullopt;
  std::unique_ptr<xkb_state, StateFree> state(xkb_x11_state_new_from_device(keymap.get(), connection.get(), device));
  // The effective layout combines the base, latched and locked groups; with no state, the group is
  // reported as 0.
  group = state ? int(xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE)) : 0;
  std::string names;
  // Only the groups that fromKeymap keeps are named; a layout without a name reads "unnamed".
  for (xkb_layout_index_t g = 0; g < xkb_keymap_num_layouts(keymap.get()) && g < MAX_GROUPS; ++g) {
    const char* name = xkb_keymap_layout_get_name(keymap.get(), g);
    names += (g ? ", " : "") + std::string(name ? name : "unnamed");
  }
  return fromKeymap(keymap.get(), names + " (the display's keymap)");
}

char KeyboardLayout::character(int keyCode, bool shift, int group) const {
  // Code 0 and every code from TYPING_KEYS on, such as DIK_UP at 0xC8, type nothing, which also
  // keeps the row index in bounds.
  if (keyCode <= 0 || keyCode >= TYPING_KEYS) return 0;
  const Chars& chars = table(group)[keyCode];
  return shift ? chars.shifted : chars.plain;
}

int KeyboardLayout::keyCodeOfX11Key(unsigned x11Key) const {
  // places_ has 256 entries, so a larger X key code gives 0.
  return x11Key < std::size(places_) ? places_[x11Key] : 0;
}

bool KeyboardLayout::keyFor(char c, int& keyCode, bool& shift, int group) const {
  // 0 would match every empty slot, so it is refused instead of finding the first key that types
  // nothing.
  if (c == 0) return false;
  const Chars* chars = table(group);
  // Codes rise from 1 and the plain column is tried first; e.g. on the US table '*' is found at
  // 0x09 with Shift, before the keypad's 0x37.
  for (int code = 1; code < TYPING_KEYS; ++code)
    for (bool s : {false, true})
      if ((s ? chars[code].shifted : chars[code].plain) == c) {
        keyCode = code;
        shift = s;
        return true;
      }
  return false;
}
