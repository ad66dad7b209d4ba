// The generated stand-in data: every resource of the table is in the archive and
// decodes with the frames and size the table gives; every resource name that the
// sources ask for is in the table; the generator makes the same bytes every time.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileManager.h"
#include "engine/MemoryFile.h"
#include "engine/MemoryImageFile.h"
#include "engine/MemoryIniFile.h"
#include "game/startup/ResourceTable.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using resources::Kind;
using resources::ResourceRow;

namespace {

const std::string DATA = QMX_TEST_DATA_DIR;
const std::string WAD = DATA + "/Qmxdemo.dat";

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct OggInfo {
  bool ok = false;
  int channels = 0;
  long rate = 0;
  int64_t samples = 0;
};

// Decodes a whole Ogg Vorbis file held in memory.
OggInfo decodeOgg(const uint8_t* data, size_t size) {
  struct Source {
    const uint8_t* data;
    size_t size, pos;
  } src{data, size, 0};
  ov_callbacks cb{};
  cb.read_func = [](void* ptr, size_t sz, size_t n, void* s) -> size_t {
    Source* in = static_cast<Source*>(s);
    size_t want = sz * n, left = in->size - in->pos, take = std::min(want, left);
    std::memcpy(ptr, in->data + in->pos, take);
    in->pos += take;
    return sz ? take / sz : 0;
  };
  OggVorbis_File vf;
  OggInfo info;
  if (ov_open_callbacks(&src, &vf, nullptr, 0, cb) != 0) return info;
  vorbis_info* vi = ov_info(&vf, -1);
  info.channels = vi->channels;
  info.rate = vi->rate;
  char buffer[4096];
  int section = 0;
  long got;
  while ((got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) info.samples += got / (2 * vi->channels);
  info.ok = got == 0;
  ov_clear(&vf);
  return info;
}

// Image and side file of one entry, decoded.
struct Sheet {
  MemoryImageFile::Decoded image;
  std::vector<resources::FrameRect> frames;
};
Sheet loadSheet(FileManager& files, const std::string& file) {
  Sheet s;
  MemoryFile body(files, file);
  MemoryImageFile::Failure failure;
  EXPECT_TRUE(MemoryImageFile::decode(MemoryImageFile::formatOf(file), body.pData, body.size, s.image, failure))
      << file << ": " << failure.message;
  MemoryIniFile ini(files, file + ".ini");
  for (uint32_t i = 0; i < ini.sectionCount; i++) {
    std::string section = "Skin " + std::to_string(i);
    resources::FrameRect r{int16_t(ini.getInt(section, "left")), int16_t(ini.getInt(section, "top")),
                           int16_t(ini.getInt(section, "width")), int16_t(ini.getInt(section, "height"))};
    if (ini.hasKey(section, "origin_adjust_x")) r.originAdjustX = int16_t(ini.getInt(section, "origin_adjust_x"));
    if (ini.hasKey(section, "origin_adjust_y")) r.originAdjustY = int16_t(ini.getInt(section, "origin_adjust_y"));
    s.frames.push_back(r);
  }
  return s;
}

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

TEST(GeneratedData, EveryRowIsInTheArchiveAndDecodesAsTheTableSays) {
  ASSERT_TRUE(fs::exists(WAD)) << "the build makes " << WAD;
  FileManager files;
  files.useWad(WAD);
  for (const ResourceRow& r : resources::table()) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(files.isInWad(r.file)) << r.file;
    if (isImageKind(r.kind)) {
      Sheet s = loadSheet(files, r.file);
      EXPECT_EQ(s.image.width, r.width);
      EXPECT_EQ(s.image.height, r.height);
      ASSERT_EQ(int(s.frames.size()), r.frames);
      for (int i = 0; i < r.frames; i++) {
        const resources::FrameRect& f = s.frames[size_t(i)];
        EXPECT_GT(f.width, 0);
        EXPECT_GT(f.height, 0);
        EXPECT_LE(f.left + f.width, r.width) << "frame " << i;
        EXPECT_LE(f.top + f.height, r.height) << "frame " << i;
        if (r.kind != Kind::FontTexture) {
          resources::FrameRect want = resources::frameRect(r, i);
          EXPECT_EQ(std::make_tuple(f.left, f.top, f.width, f.height, f.originAdjustX, f.originAdjustY),
                    std::make_tuple(want.left, want.top, want.width, want.height, want.originAdjustX, want.originAdjustY))
              << "frame " << i;
        }
      }
      bool jpeg = std::string(r.file).ends_with(".jpg");
      EXPECT_EQ(s.image.hasAlpha, !jpeg);
      if (!jpeg) {
        // Something is drawn in every frame.
        for (int i = 0; i < r.frames; i++) {
          const resources::FrameRect& f = s.frames[size_t(i)];
          bool inked = false;
          for (int y = f.top; y < f.top + f.height && !inked; y++)
            for (int x = f.left; x < f.left + f.width && !inked; x++)
              inked = (s.image.pixels[size_t(y) * size_t(s.image.width) + size_t(x)] >> 24) != 0;
          if (r.kind != Kind::FontTexture && std::string(r.name) != "autoConfigure") {
            EXPECT_TRUE(inked) << "frame " << i << " is empty";
          }
        }
      }
    } else {
      MemoryFile body(files, r.file);
      OggInfo info = decodeOgg(body.pData, body.size);
      EXPECT_TRUE(info.ok) << r.file;
      EXPECT_EQ(info.channels, 1);
      EXPECT_EQ(info.rate, 22050);
      double seconds = double(info.samples) / double(info.rate);
      if (r.sound == resources::SoundKind::Music) {
        EXPECT_GT(seconds, 8.0);
      } else {
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 6.0);
      }
      if (r.sound == resources::SoundKind::Loop) {
        EXPECT_NEAR(seconds, 1.0, 0.01);
      }
    }
  }
}

TEST(GeneratedData, FontsHaveOneGlyphPerSymbolOnOneLine) {
  FileManager files;
  files.useWad(WAD);
  for (const ResourceRow& r : resources::table()) {
    if (r.kind != Kind::FontTexture) continue;
    SCOPED_TRACE(r.name);
    Sheet s = loadSheet(files, r.file);
    // Every full glyph is as high as the line; the composed fonts' accents are cut short.
    int line = 0;
    for (const auto& f : s.frames) line = std::max(line, int(f.height));
    int full = 0;
    for (const auto& f : s.frames) full += f.height == line;
    EXPECT_GT(full, r.frames / 3);
    if (std::string(r.name) == "fontSmallTex") {
      // Symbol 65 'A' is a full glyph; the acute accent 180 is shorter than the line.
      EXPECT_EQ(s.frames[65].height, line);
      EXPECT_LT(s.frames[180].height, line / 2);
      EXPECT_GT(s.frames[180].width, 0);
    }
  }
}

TEST(GeneratedData, AutoConfigurePatternMatchesTheSelfTest) {
  FileManager files;
  files.useWad(WAD);
  const ResourceRow* row = resources::find("autoConfigure");
  Sheet s = loadSheet(files, row->file);
  auto pixel = [&](int frame, int x, int y) {
    const resources::FrameRect& f = s.frames[size_t(frame)];
    return s.image.pixels[size_t(f.top + y) * size_t(s.image.width) + size_t(f.left + x)];
  };
  const resources::FrameRect& f0 = s.frames[0];
  // Frame 0: one white texel at (3, 3), read back after the sub-pixel shifts.
  for (int y = 0; y < f0.height; y++)
    for (int x = 0; x < f0.width; x++) EXPECT_EQ(pixel(0, x, y), (x == 3 && y == 3) ? 0xFFFFFFFFu : 0u) << x << "," << y;
  // Frame 1: opaque white, so an untinted copy reads red >= 128.
  EXPECT_EQ(pixel(1, s.frames[1].width / 2, s.frames[1].height / 2), 0xFFFFFFFFu);
  // Frame 3: blue that shows only when alpha is ignored (red < blue), invisible otherwise.
  uint32_t p3 = pixel(3, s.frames[3].width / 2, s.frames[3].height / 2);
  EXPECT_EQ(p3 >> 24, 0u);
  EXPECT_LT((p3 >> 16) & 0xFF, p3 & 0xFF);
}

TEST(GeneratedData, EditionFileIsTheMultiLanguageEdition) {
  std::string text = slurp(DATA + "/Qmxdemo.cfg.static");
  MemoryIniFile ini(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()));
  EXPECT_EQ(ini.getString("Language", "bMultilanguage"), "Yes");
  EXPECT_EQ(ini.getInt("Language", "singleLanguage"), 0);
  EXPECT_EQ(ini.getString("Edition", "bHoliday"), "No");
}

TEST(GeneratedData, CodepageArchivesHoldEveryFamilyFromNumberOne) {
  struct Lang {
    const char* folder;
    const char* symbols;
  };
  for (Lang lang : {Lang{"Japanese", "symbols_ja.txt"}, Lang{"Korean", "symbols_ko.txt"}}) {
    SCOPED_TRACE(lang.folder);
    std::string wad = DATA + "/Qmxdemo.dat." + lang.folder;
    ASSERT_TRUE(fs::exists(wad));
    // The symbol count that the generator read (a placeholder set until the list exists).
    size_t expected = 0;
    fs::path list = fs::path(QMX_SOURCE_DIR) / "src/language/text" / lang.symbols;
    if (fs::exists(list)) {
      std::ifstream in(list);
      std::string line;
      std::getline(in, line);
      while (std::getline(in, line)) expected++;
      expected = std::min(expected, size_t(resources::MAX_CODEPAGE_SYMBOLS));
    }
    FileManager files;
    files.useWad(wad);
    for (const resources::CodepageFamily& fam : resources::codepageFamilies()) {
      size_t glyphs = 0;
      for (int i = 1;; i++) {
        char name[128];
        std::snprintf(name, sizeof name, fam.filePattern, lang.folder, i);
        if (!files.fileExists(name)) {
          EXPECT_GT(i, 1) << fam.font;
          break;
        }
        Sheet s = loadSheet(files, name);
        EXPECT_LE(s.image.width, 256);
        EXPECT_LE(s.image.height, 256);
        glyphs += s.frames.size();
      }
      if (expected) {
        EXPECT_EQ(glyphs, expected) << fam.font;
      }
      EXPECT_LE(glyphs, size_t(resources::MAX_CODEPAGE_SYMBOLS));
    }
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
    std::string text = slurp(entry.path().string());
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

TEST(GeneratedData, TwoRunsMakeTheSameBytes) {
  std::string tool = std::string(QMX_BINARY_DIR) + "/tools/qmxdata/qmxdata";
  ASSERT_TRUE(fs::exists(tool));
  TempDir dir;
  std::string cmd = tool + " --out " + dir.path() + " --symbols " + std::string(QMX_SOURCE_DIR) + "/src/language/text";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const char* name : {"Qmxdemo.dat", "Qmxdemo.cfg.static", "Qmxdemo.dat.Japanese", "Qmxdemo.dat.Korean"}) {
    std::string a = slurp(DATA + "/" + name), b = slurp(dir.path() + "/" + name);
    EXPECT_FALSE(a.empty()) << name;
    EXPECT_TRUE(a == b) << name << " differs between two runs";
  }
}
