// The resource table: names, frame fixes and counts, and every resource name the
// sources ask for.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileManager.h"
#include "game/startup/ResourceTable.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using resources::Kind;
using resources::ResourceRow;

namespace {

bool isImageKind(Kind k) { return k == Kind::Sprite || k == Kind::StartupTexture || k == Kind::FontTexture; }

}  // namespace

TEST(ResourceTable, NamesAreUniqueAndFixesValid) {
  std::set<std::string> names;
  std::regex fix(R"((\d+|\*):(\d|r))");
  for (const ResourceRow& r : resources::table()) {
    EXPECT_TRUE(names.insert(r.name).second) << r.name;
    EXPECT_EQ(resources::find(r.name), &r);
    EXPECT_TRUE(FileManager::canStoreName(std::string(r.file) + ".ini")) << r.file;
    if (!r.fixes) continue;
    std::istringstream words(r.fixes);
    for (std::string w; words >> w;) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(w, m, fix)) << r.name << ": " << w;
      if (m[1] != "*") {
        EXPECT_LT(std::stoi(m[1]), r.frames) << r.name << ": " << w;
      }
    }
  }
  EXPECT_EQ(resources::find("noSuchThing"), nullptr);
  std::string_view name;
  int32_t frame;
  resources::splitFrameName("zorbletBody:24", name, frame);
  EXPECT_EQ(name, "zorbletBody");
  EXPECT_EQ(frame, 24);
  resources::splitFrameName("hud", name, frame);
  EXPECT_EQ(frame, -1);
}

TEST(ResourceTable, ManifestCountsAndKnownFrameMinimums) {
  int music = 0, samples = 0, sheets = 0, fonts = 0;
  for (const ResourceRow& r : resources::table()) {
    if (!r.listed) continue;
    music += r.kind == Kind::Music;
    samples += r.kind == Kind::Sample;
    sheets += r.kind == Kind::Sprite;
    fonts += r.kind == Kind::FontTexture;
  }
  EXPECT_EQ(music, 7);
  EXPECT_EQ(samples, 90);
  EXPECT_EQ(sheets, 109);
  EXPECT_EQ(fonts, 7);
  // The highest frame that the game draws of each sheet, plus one.
  const std::map<std::string, int> minimum = {
      {"zorbletBody", 25}, {"asteroid", 41}, {"asteroidLava", 41}, {"medals", 13}, {"zorbletBalloon", 6},
      {"lasergun", 5},     {"introVeskStar", 6}, {"food", 9},     {"languageFlags", 5}, {"hud", 5},
      {"logo", 4},         {"autoConfigure", 4}, {"flareSmall", 4}, {"ring", 4},    {"laser", 4},
      {"exhaustSpaceship", 4}, {"circleBlur", 5}, {"bulletNeutron", 3}, {"ladder", 2}, {"bossMotherZorblet", 2},
      {"tentacle", 2}, {"spark", 2}, {"speechBubble", 2}, {"button", 3}, {"egg", 4}, {"present", 2},
      {"progressBar", 2}, {"percentageBar", 2}, {"progressBoss", 2}, {"bossClothesGloves_0", 2}};
  for (const auto& [name, frames] : minimum) {
    const ResourceRow* r = resources::find(name);
    ASSERT_NE(r, nullptr) << name;
    EXPECT_GE(r->frames, frames) << name;
  }
  EXPECT_EQ(resources::find("giftbox")->frames, resources::find("giftbow")->frames);
  // Sheets whose frames are cut as texture rectangles (bars, panels, strips) must
  // fit one texture, or they would be split into a mosaic.
  for (const ResourceRow& r : resources::table())
    if (isImageKind(r.kind) && (r.flags & resources::TEXTURE_ALLOW_HALVING || r.kind == Kind::FontTexture)) {
      EXPECT_LE(r.width, 256) << r.name;
      EXPECT_LE(r.height, 256) << r.name;
    }
  for (const char* name : {"hud", "speechBubble", "ring2", "zorbletBossWing", "energyPull2"}) {
    EXPECT_LE(resources::find(name)->width, 256) << name;
    EXPECT_LE(resources::find(name)->height, 256) << name;
  }
}

namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A name used in the sources: the name, its frame ("%d", digits, or empty
// when it has none) and the text it was found in (for the failure message).
struct NameUse {
  std::string name, frame, seen;
};

// Reads `"name"` or `"name:frame"` (frame: digits or %d) at text[at], where
// the name's first character passes `first`; returns the position after the
// closing quote, or npos when there is no such literal there.
size_t readNameLiteral(const std::string& text, size_t at, bool (*first)(char), NameUse& use) {
  if (at >= text.size() || text[at] != '"' || at + 1 >= text.size() || !first(text[at + 1])) return std::string::npos;
  size_t i = at + 1;
  while (i < text.size() && isWordChar(text[i])) ++i;
  use.name = text.substr(at + 1, i - at - 1);
  use.frame.clear();
  if (i < text.size() && text[i] == ':') {
    size_t f = i + 1;
    if (text.compare(f, 2, "%d") == 0) {
      f += 2;
    } else {
      while (f < text.size() && std::isdigit(static_cast<unsigned char>(text[f]))) ++f;
      if (f == i + 1) return std::string::npos;
    }
    use.frame = text.substr(i + 1, f - i - 1);
    i = f;
  }
  if (i >= text.size() || text[i] != '"') return std::string::npos;
  use.seen = text.substr(at, i + 1 - at);
  return i + 1;
}

bool anyLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool smallLetter(char c) { return c >= 'a' && c <= 'z'; }

// Every "sheet:frame" literal (a name, a colon and digits or %d, quoted).
std::vector<NameUse> framedLiterals(const std::string& text) {
  std::vector<NameUse> found;
  for (size_t at = text.find('"'); at != std::string::npos;) {
    NameUse use;
    const size_t end = readNameLiteral(text, at, anyLetter, use);
    if (end != std::string::npos && !use.frame.empty()) {
      found.push_back(use);
      at = text.find('"', end);
    } else {
      at = text.find('"', at + 1);
    }
  }
  return found;
}

// The word that ends just before `end`, blanks before it skipped; `end`
// becomes the word's start.
std::string wordBefore(const std::string& text, size_t& end) {
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  const size_t stop = end;
  while (end > 0 && isWordChar(text[end - 1])) --end;
  return text.substr(end, stop - end);
}

// The names given as a literal first argument to the resource manager's
// find (called through any object whose name holds "esource": a
// "resourceManager->find(", "ResourceManager::find(") and to the game's own
// lookup and play helpers.
std::vector<NameUse> lookedUpNames(const std::string& text) {
  static const std::set<std::string> helpers = {"findSprite", "findSound",  "findMusic", "findTexture",
                                                "findSkin",   "findFrames", "getSprite", "getSound",
                                                "playSound",  "playMusic",  "setMusic"};
  std::vector<NameUse> found;
  for (size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
    size_t at = open;
    const std::string word = wordBefore(text, at);
    bool lookup = helpers.count(word) > 0;
    if (!lookup && word == "find") {
      // Through "->", "." or "::" from an object of the resource manager.
      while (at > 0 && std::isspace(static_cast<unsigned char>(text[at - 1]))) --at;
      size_t through = 0;
      if (at >= 2 && (text.compare(at - 2, 2, "->") == 0 || text.compare(at - 2, 2, "::") == 0)) through = 2;
      else if (at >= 1 && text[at - 1] == '.') through = 1;
      if (through) {
        at -= through;
        lookup = wordBefore(text, at).find("esource") != std::string::npos;
      }
    }
    if (!lookup) continue;
    size_t arg = open + 1;
    while (arg < text.size() && std::isspace(static_cast<unsigned char>(text[arg]))) ++arg;
    NameUse use;
    if (readNameLiteral(text, arg, smallLetter, use) != std::string::npos) found.push_back(use);
  }
  return found;
}

}  // namespace

// Every resource that the code asks for by a literal name: "sheet:frame"
// literals anywhere, and the names given to the resource lookups and players.
// (Scanned by hand: a regular expression over every source costs more than
// the rest of this file's tests together.)
TEST(ResourceNames, EveryNameUsedInTheSourcesIsInTheTable) {
  size_t checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(QMX_SOURCE_DIR) / "src")) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    if (entry.path().filename() == "ResourceTable.cpp") continue;
    std::string text = readWholeFile(entry.path().string());
    for (const NameUse& use : framedLiterals(text)) {
      const ResourceRow* r = resources::find(use.name);
      EXPECT_NE(r, nullptr) << entry.path() << ": " << use.seen;
      if (r && use.frame != "%d") {
        EXPECT_LT(std::stoi(use.frame), r->frames) << entry.path() << ": " << use.seen;
      }
      checked++;
    }
    for (const NameUse& use : lookedUpNames(text)) {
      bool known = resources::find(use.name) != nullptr;
      for (const resources::FontRow& f : resources::fonts()) known = known || use.name == f.name;
      EXPECT_TRUE(known) << entry.path() << ": " << use.seen;
      checked++;
    }
  }
  // The sources ask for hundreds of names: a scanner that finds none is broken.
  EXPECT_GT(checked, 200u);
}

// The scanner on the shapes of call and literal it must find, and on near
// misses it must pass by.
TEST(ResourceNames, TheScannerFindsTheNamesInEachShapeOfCall) {
  const std::string text =
      "a = \"zorbletBody:24\"; b = \"sheet:%d\"; c = \"noFrame\"; d = \"x:\"; e = \"9lives:3\";\n"
      "resourceManager->find(\"alpha\"); ResourceManager::find( \"beta:2\" ); res.find(\"notThis\");\n"
      "theResources . find (\"gamma\"); findSprite(\"delta\"); playSound(\"epsilon\"); setMusic(\"zeta\");\n"
      "myfindSprite(\"no1\"); findSprite(name); getSound(\"Capital\"); getSprite(\"eta:%d\");";
  std::vector<std::string> framed, looked;
  for (const NameUse& u : framedLiterals(text)) framed.push_back(u.name + "|" + u.frame);
  for (const NameUse& u : lookedUpNames(text)) looked.push_back(u.name + "|" + u.frame);
  EXPECT_EQ(framed, (std::vector<std::string>{"zorbletBody|24", "sheet|%d", "beta|2", "eta|%d"}));
  EXPECT_EQ(looked, (std::vector<std::string>{"alpha|", "beta|2", "gamma|", "delta|", "epsilon|", "zeta|", "eta|%d"}));
}
