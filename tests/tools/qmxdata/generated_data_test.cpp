// The generated stand-in data: every resource of the table is in the archive and
// decodes with the frames and size the table gives; the generator makes the same
// bytes every time.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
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

// QMX_TEST_DATA_DIR comes from the build; WAD is the main archive that most tests here open.
const std::string DATA = QMX_TEST_DATA_DIR;
const std::string WAD = DATA + "/Qmxdemo.dat";

// ok is set only when decoding reached end of stream with no error; samples counts frames per
// channel, not bytes.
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
  // Zero-initialised callbacks leave seek, close and tell null, so vorbisfile reads the memory as
  // a stream that cannot seek, from its start.
  ov_callbacks cb{};
  cb.read_func = [](void* ptr, size_t sz, size_t n, void* s) -> size_t {
    Source* in = static_cast<Source*>(s);
    // Copies at most what remains and returns whole items. A size of 0 returns 0 rather than
    // dividing by zero.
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
  // A negative return ends the loop as a decode error; only 0, end of file, counts as success.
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
  // A decode failure is a nonfatal failure; the frames are still read from the side file.
  EXPECT_TRUE(MemoryImageFile::decode(MemoryImageFile::formatOf(file), body.pData, body.size, s.image, failure))
      << file << ": " << failure.message;
  MemoryIniFile ini(files, file + ".ini");
  // Frames come from sections "Skin 0" to "Skin n-1", where n is the ini's section count; values
  // are cast to int16_t. Origin adjustments keep FrameRect's defaults when the keys are absent.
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

// Every other kind is decoded as Ogg Vorbis in the first test.
bool isImageKind(Kind k) { return k == Kind::Sprite || k == Kind::StartupTexture || k == Kind::FontTexture; }

}  // namespace

TEST(GeneratedData, EveryRowIsInTheArchiveAndDecodesAsTheTableSays) {
  ASSERT_TRUE(fs::exists(WAD)) << "the build makes " << WAD;
  FileManager files;
  files.useWad(WAD);
  for (const ResourceRow& r : resources::table()) {
    SCOPED_TRACE(r.name);
    // ASSERT inside the loop ends the whole test at the first row missing from the archive.
    ASSERT_TRUE(files.isInWad(r.file)) << r.file;
    if (isImageKind(r.kind)) {
      Sheet s = loadSheet(files, r.file);
      EXPECT_EQ(s.image.width, r.width);
      EXPECT_EQ(s.image.height, r.height);
      // Checked before the loop below indexes s.frames up to r.frames - 1.
      ASSERT_EQ(int(s.frames.size()), r.frames);
      for (int i = 0; i < r.frames; i++) {
        const resources::FrameRect& f = s.frames[size_t(i)];
        EXPECT_GT(f.width, 0);
        EXPECT_GT(f.height, 0);
        EXPECT_LE(f.left + f.width, r.width) << "frame " << i;
        EXPECT_LE(f.top + f.height, r.height) << "frame " << i;
        // Font frames are only bounds-checked; every other kind must match resources::frameRect
        // exactly, origin adjustments included.
        if (r.kind != Kind::FontTexture) {
          resources::FrameRect want = resources::frameRect(r, i);
          EXPECT_EQ(std::make_tuple(f.left, f.top, f.width, f.height, f.originAdjustX, f.originAdjustY),
                    std::make_tuple(want.left, want.top, want.width, want.height, want.originAdjustX, want.originAdjustY))
              << "frame " << i;
        }
      }
      bool jpeg = std::string(r.file).ends_with(".jpg");
      // JPEG has no alpha channel; every other format must decode with one.
      EXPECT_EQ(s.image.hasAlpha, !jpeg);
      if (!jpeg) {
        // Something is drawn in every frame.
        for (int i = 0; i < r.frames; i++) {
          const resources::FrameRect& f = s.frames[size_t(i)];
          bool inked = false;
          // Pixels are row-major with alpha in the top byte. For example, (x 5, y 2) in a 64-wide
          // image is index 2 * 64 + 5 = 133. The scan stops at the first non-transparent pixel.
          for (int y = f.top; y < f.top + f.height && !inked; y++)
            for (int x = f.left; x < f.left + f.width && !inked; x++)
              inked = (s.image.pixels[size_t(y) * size_t(s.image.width) + size_t(x)] >> 24) != 0;
          // Fonts and autoConfigure are scanned but may be empty; autoConfigure's frame 3 is fully
          // transparent on purpose (see its test).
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
      // Every sound is mono at 22050 Hz, so seconds = samples / 22050; 44100 samples is 2.0 s.
      EXPECT_EQ(info.rate, 22050);
      double seconds = double(info.samples) / double(info.rate);
      if (r.sound == resources::SoundKind::Music) {
        EXPECT_GT(seconds, 8.0);
      } else {
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 6.0);
      }
      if (r.sound == resources::SoundKind::Loop) {
        // A loop must last 21829.5 to 22270.5 samples, which is 1 s within 0.01.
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
    // The line height is the tallest frame, and more than a third of the frames must be that tall;
    // with 96 frames that means at least 33.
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
  // x and y are relative to the frame, offset by its left and top in the sheet.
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
  // Bits 16..23 (red) must be below the low byte (blue), while alpha is 0.
  EXPECT_LT((p3 >> 16) & 0xFF, p3 & 0xFF);
}

TEST(GeneratedData, EditionFileIsTheMultiLanguageEdition) {
  std::string text = readWholeFile(DATA + "/Qmxdemo.cfg.static");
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
    // Each language has its own archive, named by the folder suffix.
    std::string wad = DATA + "/Qmxdemo.dat." + lang.folder;
    ASSERT_TRUE(fs::exists(wad));
    // The symbol count that the generator read: the list's lines after its first.
    size_t expected = 0;
    fs::path list = fs::path(QMX_SOURCE_DIR) / "src/language/text" / lang.symbols;
    std::ifstream in(list);
    ASSERT_TRUE(in) << list;
    std::string line;
    // The first line is read and not counted.
    std::getline(in, line);
    while (std::getline(in, line)) expected++;
    expected = std::min(expected, size_t(resources::MAX_CODEPAGE_SYMBOLS));
    FileManager files;
    files.useWad(wad);
    for (const resources::CodepageFamily& fam : resources::codepageFamilies()) {
      size_t glyphs = 0;
      // Sheets are numbered from 1 through the family's filePattern; the first missing number ends
      // the family, and a family whose sheet 1 is missing fails.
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
      // A list with only its first line gives 0 and skips the exact count; the cap below still
      // applies.
      if (expected) {
        EXPECT_EQ(glyphs, expected) << fam.font;
      }
      EXPECT_LE(glyphs, size_t(resources::MAX_CODEPAGE_SYMBOLS));
    }
  }
}

TEST(GeneratedData, TwoRunsMakeTheSameBytes) {
  // Runs the generator again into a fresh folder and compares its files byte for byte with the
  // build's data.
  std::string tool = std::string(QMX_BINARY_DIR) + "/tools/qmxdata/qmxdata";
  ASSERT_TRUE(fs::exists(tool));
  TempDir dir;
  std::string cmd = tool + " --out " + dir.path() + " --symbols " + std::string(QMX_SOURCE_DIR) + "/src/language/text";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  for (const char* name : {"Qmxdemo.dat", "Qmxdemo.cfg.static", "Qmxdemo.dat.Japanese", "Qmxdemo.dat.Korean"}) {
    std::string a = readWholeFile(DATA + "/" + name), b = readWholeFile(dir.path() + "/" + name);
    EXPECT_FALSE(a.empty()) << name;
    // EXPECT_TRUE on == prints only the name on a difference, not the files' bytes.
    EXPECT_TRUE(a == b) << name << " differs between two runs";
  }
}
