#include "Readme.h"

#include <cctype>
#include <string>

#include "game/records/Configuration.h"
#include "language/Language.h"

namespace {

constexpr int ENGLISH = 0;

// Text ids the page is made of.
constexpr int TEXT_CONTROLS = 76;
constexpr int TEXT_MOVE_UP = 78;  // then down, left, right, fire, missile, chat
constexpr int TEXT_IN_GAME_MENU = 85;
constexpr int TEXT_IN_GAME_MENU_HELP = 86;
constexpr int TEXT_EMERGENCY_STOP = 91;
constexpr int TEXT_EMERGENCY_STOP_HELP = 92;
constexpr int TEXT_CTRL_ALT_X = 93;
constexpr int TEXT_FIRST_GAME_KIND = 124;  // caption, then description; six kinds
constexpr int GAME_KINDS = 6;
constexpr int TEXT_FIRST_TIP = 784;
constexpr int TEXT_LAST_TIP = 808;

// The texts are shown as they stand; "|" breaks a line.
std::string html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '|': out += "<br>"; break;
      default:
        // The glyph codes below 0x20 (arrows and icons of the game's fonts)
        // mean nothing in a browser.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
  return out;
}

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

std::string readmePage() {
  const Language texts;
  auto text = [&](int id) { return std::string(texts.getTextAt(id, ENGLISH)); };
  auto keyName = [&](int code) {
    const int id = Language::keyNameTextId(code);
    return id < 0 ? std::to_string(code) : text(id);
  };

  std::string page =
      "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"windows-1252\">\r\n<title>Qmxdemo</title>\r\n"
      "</head>\r\n<body>\r\n<h1>Qmxdemo</h1>\r\n"
      "<p>A space shooter: fly your ship, shoot the enemies of each wave, pick up what they drop and beat the boss "
      "of every planet. Options... on the main menu sets the controls, the graphics and the sound.</p>\r\n";

  page += "<h2>" + html(text(TEXT_CONTROLS)) + "</h2>\r\n<table>\r\n";
  // Player 1's controls in the order of their texts (up, down, left, right,
  // fire, missile, chat).
  const Configuration::Control controls[] = {Configuration::KEY_UP,   Configuration::KEY_DOWN, Configuration::KEY_LEFT,
                                             Configuration::KEY_RIGHT, Configuration::KEY_FIRE, Configuration::KEY_MISSILE,
                                             Configuration::KEY_CHAT};
  for (int i = 0; i < 7; ++i)
    page += "<tr><td>" + html(text(TEXT_MOVE_UP + i)) + "</td><td>" +
            html(keyName(Configuration::DEFAULT_KEYS[controls[i]])) + "</td></tr>\r\n";
  page += "<tr><td>" + html(text(TEXT_IN_GAME_MENU)) + "</td><td>Esc (" + html(text(TEXT_IN_GAME_MENU_HELP)) +
          ")</td></tr>\r\n";
  page += "<tr><td>" + html(text(TEXT_EMERGENCY_STOP)) + "</td><td>" + html(text(TEXT_CTRL_ALT_X)) + " (" +
          html(text(TEXT_EMERGENCY_STOP_HELP)) + ")</td></tr>\r\n</table>\r\n";
  page += "<p>The mouse flies the ship too, and right-clicking launches a missile. On the menus, Shift and the "
          "first letter of a button press it.</p>\r\n";

  page += "<h2>Games</h2>\r\n<ul>\r\n";
  for (int k = 0; k < GAME_KINDS; ++k)
    page += "<li><b>" + html(trimmed(text(TEXT_FIRST_GAME_KIND + 2 * k))) + "</b>: " +
            html(text(TEXT_FIRST_GAME_KIND + 2 * k + 1)) + "</li>\r\n";
  page += "</ul>\r\n";

  page += "<h2>Tips</h2>\r\n<ul>\r\n";
  for (int id = TEXT_FIRST_TIP; id <= TEXT_LAST_TIP; ++id) {
    // Hints that name a key through a format are left out: the table says it.
    if (Language::isFormatText(id)) continue;
    std::string tip = text(id);
    // A tip's second line starts in lower case: one sentence.
    auto continues = [&](int next) {
      return next <= TEXT_LAST_TIP && !Language::isFormatText(next) &&
             std::islower(static_cast<unsigned char>(text(next)[0]));
    };
    while (continues(id + 1)) tip += " " + text(++id);
    page += "<li>" + html(tip) + "</li>\r\n";
  }
  page += "</ul>\r\n";

  page += "<h2>Files</h2>\r\n<p>The settings (Qmxdemo.cfg), the options and the hall of fame (Qmxdemo.hst), the "
          "players and their saved games (Qmxdemo.pro), screenshots and crash reports are kept in the user data "
          "folder: $XDG_DATA_HOME/Quarnel/Qmxdemo/3.51/ (by default ~/.local/share/Quarnel/Qmxdemo/3.51/), or "
          "$U3_APP_DATA_PATH/3.51/ when that variable is set. The log, Qmxdemo.log, is written anew on every run."
          "</p>\r\n</body>\r\n</html>\r\n";
  return page;
}
