// qmxdata: generates the game's stand-in data, the same bytes on every run.
//   qmxdata --out FOLDER [--symbols FOLDER]   writes Qmxdemo.dat, Qmxdemo.cfg.static, the
//                                             glyph archives Qmxdemo.dat.Japanese/.Korean
//                                             and the how-to-play page readme.htm
//   qmxdata --sheet FILE.png                  writes a contact sheet of every sprite
// Everything is drawn, rendered or synthesised here from the resource table.
// --symbols names the folder of symbols_ja.txt and symbols_ko.txt; without it
// the lists of the source tree the tool was built from are used. A missing
// list, or any file that cannot be written, ends the tool with status 1 and
// the reason.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Audio.h"
#include "Canvas.h"
#include "Readme.h"
#include "Sprites.h"
#include "Text.h"
#include "engine/FileManager.h"
#include "engine/MemoryImageFile.h"
#include "game/startup/ResourceTable.h"

namespace fs = std::filesystem;
using resources::Kind;
using resources::ResourceRow;

namespace {

std::vector<uint8_t> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> textBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Writes a whole file; throws with the reason when any step fails.
void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int error = errno;
  if (f && std::fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(error));
}

// Encodes pixels through the engine's image writers (a scratch file per image).
std::vector<uint8_t> encodeImage(const fs::path& scratch, const std::string& name, const std::vector<uint32_t>& px,
                                 int w, int h) {
  std::string safe = name;
  for (char& c : safe)
    if (c == '/' || c == '(' || c == ')' || c == ',') c = '_';
  fs::path file = scratch / safe;
  bool ok = name.size() > 4 && name.substr(name.size() - 4) == ".jpg"
                ? MemoryImageFile::saveJPG(file.string(), 90, px.data(), w, h)
                : MemoryImageFile::saveTGA(file.string(), px.data(), w, h);
  if (!ok) throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
  std::vector<uint8_t> bytes = readFile(file);
  fs::remove(file);
  return bytes;
}

std::string sideFile(const std::vector<resources::FrameRect>& frames) {
  std::string s;
  for (size_t i = 0; i < frames.size(); i++) {
    const resources::FrameRect& f = frames[i];
    s += "[Skin " + std::to_string(i) + "]\r\n";
    s += "left=" + std::to_string(f.left) + "\r\n";
    s += "top=" + std::to_string(f.top) + "\r\n";
    s += "width=" + std::to_string(f.width) + "\r\n";
    s += "height=" + std::to_string(f.height) + "\r\n";
    if (f.originAdjustX) s += "origin_adjust_x=" + std::to_string(f.originAdjustX) + "\r\n";
    if (f.originAdjustY) s += "origin_adjust_y=" + std::to_string(f.originAdjustY) + "\r\n";
  }
  return s;
}

// The pixels of a sprite sheet, drawn frame by frame (or as one picture).
struct SheetImage {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};
SheetImage drawSheet(const ResourceRow& row) {
  art::Canvas sheet(row.width, row.height);
  if (!art::drawWhole(row, sheet)) {
    for (int i = 0; i < row.frames; i++) {
      resources::FrameRect r = resources::frameRect(row, i);
      art::Canvas frame(r.width, r.height);
      art::drawFrame(row, i, frame);
      sheet.draw(frame, r.left, r.top);
    }
  }
  bool jpeg = std::string(row.file).size() > 4 && std::string(row.file).substr(std::strlen(row.file) - 4) == ".jpg";
  SheetImage img{row.width, row.height, jpeg ? sheet.toOpaque() : sheet.toARGB()};
  art::finishSheet(row, img.px);
  return img;
}

std::vector<resources::FrameRect> frameList(const ResourceRow& row) {
  std::vector<resources::FrameRect> frames;
  for (int i = 0; i < row.frames; i++) frames.push_back(resources::frameRect(row, i));
  return frames;
}

art::FontStyle fontStyle(const std::string& textureName) {
  // The title font in the narrow cut: the opening story's heading stays inside
  // the view in every language, also where the slant of its roll magnifies it.
  art::FontStyle style{"DejaVuSansCondensed-Bold.ttf", 26, false};  // the large font's three textures
  if (textureName == "fontTinyTex") style = {"DejaVuSansCondensed.ttf", 9, false};
  // The small font in the narrow bold cut, drawn narrower still (its strokes
  // keep whole, bright pixels where the regular cut's would blur), its
  // ideographs too: a story character's speech bubble, which opens to the
  // speaker's right, keeps its widest line inside the view in every language.
  if (textureName == "fontSmallTex") style = {"DejaVuSansCondensed-Bold.ttf", 11, false, 7, true};
  if (textureName == "fontSmallOutlineTex") style = {"DejaVuSans-Bold.ttf", 11, true};
  // The widget font in the narrow cut, drawn narrower still: menu texts of the
  // width the screens leave them (a hovered medal's name between the Back
  // button and the right edge, a row of the opening story's roll and of the
  // credits inside the view where it comes in) in every language.
  if (textureName == "fontMediumTex") style = {"DejaVuSansCondensed-Bold.ttf", 16, false, 11};
  // The font that draws from this texture places its composed accents at
  // fixed drops from the cell's top: the glyphs leave them room there.
  for (const resources::FontRow& font : resources::fonts())
    for (int i = 0; i < font.sourceCount; i++)
      if (textureName == font.sources[i].texture && font.composeAccents) {
        style.upperAccentDrop = font.accentDropUpper;
        style.lowerAccentDrop = font.accentDropLower;
      }
  return style;
}

// Symbol ranges of each font texture.
void fontRange(const std::string& name, int& first, int& last, bool& compose) {
  compose = name != "fontTinyTex";
  first = 0;
  last = 255;
  if (name == "fontTinyTex") first = 33;
  if (name == "fontLargeTex1") last = 74;
  if (name == "fontLargeTex2") first = 75, last = 120;
  if (name == "fontLargeTex3") first = 121;
}

// Runs jobs on a few threads; results keep their order.
template <class T>
std::vector<T> parallel(size_t count, const std::function<T(size_t)>& job) {
  std::vector<T> results(count);
  std::atomic<size_t> next{0};
  unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  std::mutex failure;
  std::string error;
  for (unsigned t = 0; t < n; t++)
    threads.emplace_back([&] {
      for (size_t i; (i = next++) < count;) {
        try {
          results[i] = job(i);
        } catch (const std::exception& e) {
          std::lock_guard<std::mutex> lock(failure);
          error = e.what();
        }
      }
    });
  for (std::thread& t : threads) t.join();
  if (!error.empty()) throw std::runtime_error(error);
  return results;
}

// The characters of a language's extra glyphs, one per line after a header line.
std::vector<uint32_t> readSymbols(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the symbol list " + file.string() + ": " + std::strerror(errno));
  std::vector<uint32_t> out;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::u32string cps = art::utf8to32(line);
    out.push_back(cps.empty() ? 0x20 : uint32_t(cps[0]));
  }
  return out;
}

int generate(const fs::path& out, const fs::path& symbolDir) {
  // The symbol lists of the two languages written with escapes are read
  // first, so a missing one stops the tool before it writes anything.
  struct Language {
    const char* folder;
    std::vector<uint32_t> symbols;
  };
  const Language languages[] = {{"Japanese", readSymbols(symbolDir / "symbols_ja.txt")},
                                {"Korean", readSymbols(symbolDir / "symbols_ko.txt")}};
  fs::create_directories(out);
  fs::path scratch = out / ".qmxdata-scratch";
  fs::create_directories(scratch);

  // Sprite sheets and start-up textures: one image and side file per file.
  std::vector<const ResourceRow*> sheets;
  std::set<std::string> seen;
  for (const ResourceRow& r : resources::table())
    if ((r.kind == Kind::Sprite || r.kind == Kind::StartupTexture) && seen.insert(r.file).second) sheets.push_back(&r);
  std::vector<std::vector<FileManager::ArchiveFile>> images =
      parallel<std::vector<FileManager::ArchiveFile>>(sheets.size(), [&](size_t i) {
        const ResourceRow& row = *sheets[i];
        SheetImage img = drawSheet(row);
        return std::vector<FileManager::ArchiveFile>{
            {row.file, encodeImage(scratch, row.file, img.px, img.w, img.h)},
            {std::string(row.file) + ".ini", textBytes(sideFile(frameList(row)))}};
      });

  // Font source textures.
  std::vector<const ResourceRow*> fontRows;
  for (const ResourceRow& r : resources::table())
    if (r.kind == Kind::FontTexture) fontRows.push_back(&r);
  std::vector<std::vector<FileManager::ArchiveFile>> fontFiles =
      parallel<std::vector<FileManager::ArchiveFile>>(fontRows.size(), [&](size_t i) {
        const ResourceRow& row = *fontRows[i];
        int first, last;
        bool compose;
        fontRange(row.name, first, last, compose);
        art::GlyphSheet g = art::buildLatinSheet(fontStyle(row.name), first, last, compose);
        std::vector<resources::FrameRect> frames;
        for (const auto& f : g.frames) frames.push_back({int16_t(f.left), int16_t(f.top), int16_t(f.width), int16_t(f.height)});
        if (int(frames.size()) != row.frames) throw std::runtime_error(std::string("glyph count of ") + row.name);
        return std::vector<FileManager::ArchiveFile>{
            {row.file, encodeImage(scratch, row.file, g.pixels, g.width, g.height)},
            {std::string(row.file) + ".ini", textBytes(sideFile(frames))}};
      });

  // Sounds and music: one Ogg file per file name.
  std::vector<const ResourceRow*> sounds;
  seen.clear();
  for (const ResourceRow& r : resources::table())
    if ((r.kind == Kind::Music || r.kind == Kind::Sample) && seen.insert(r.file).second) sounds.push_back(&r);
  std::vector<FileManager::ArchiveFile> oggs = parallel<FileManager::ArchiveFile>(sounds.size(), [&](size_t i) {
    const ResourceRow& row = *sounds[i];
    return FileManager::ArchiveFile{row.file, audio::encodeOgg(audio::synthesise(row.name, row.sound))};
  });

  std::vector<FileManager::ArchiveFile> files;
  for (auto& pair : images)
    for (auto& f : pair) files.push_back(std::move(f));
  for (auto& pair : fontFiles)
    for (auto& f : pair) files.push_back(std::move(f));
  for (auto& f : oggs) files.push_back(std::move(f));
  FileManager::writeArchive((out / "Qmxdemo.dat").string(), files);

  // The glyph archives of the two languages written with escapes.
  const std::string cjk = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
  for (const Language& lang : languages) {
    std::vector<uint32_t> cps = lang.symbols;
    if (cps.size() > size_t(resources::MAX_CODEPAGE_SYMBOLS)) {
      std::fprintf(stderr, "qmxdata: the %s list has %zu symbols; a font holds %d, the rest get no glyph\n", lang.folder,
                   cps.size(), resources::MAX_CODEPAGE_SYMBOLS);
      cps.resize(size_t(resources::MAX_CODEPAGE_SYMBOLS));
    }
    auto families = resources::codepageFamilies();
    std::vector<std::vector<FileManager::ArchiveFile>> parts =
        parallel<std::vector<FileManager::ArchiveFile>>(families.size(), [&](size_t i) {
          const resources::CodepageFamily& fam = families[i];
          std::string texture = std::string(fam.font) + "Tex";
          if (texture == "fontLargeTex") texture = "fontLargeTex1";
          std::vector<art::GlyphSheet> pages = art::buildCodepageSheets(fontStyle(texture), cjk, cps);
          std::vector<FileManager::ArchiveFile> res;
          for (size_t p = 0; p < pages.size(); p++) {
            char name[128];
            std::snprintf(name, sizeof name, fam.filePattern, lang.folder, int(p + 1));
            std::vector<resources::FrameRect> frames;
            for (const auto& f : pages[p].frames)
              frames.push_back({int16_t(f.left), int16_t(f.top), int16_t(f.width), int16_t(f.height)});
            res.push_back({name, encodeImage(scratch, name, pages[p].pixels, pages[p].width, pages[p].height)});
            res.push_back({std::string(name) + ".ini", textBytes(sideFile(frames))});
          }
          return res;
        });
    std::vector<FileManager::ArchiveFile> langFiles;
    for (auto& part : parts)
      for (auto& f : part) langFiles.push_back(std::move(f));
    FileManager::writeArchive((out / (std::string("Qmxdemo.dat.") + lang.folder)).string(), langFiles);
  }

  // The edition file: the multi-language edition without the holiday look.
  writeFile(out / "Qmxdemo.cfg.static",
            textBytes("[Language]\r\nbMultilanguage=Yes\r\nsingleLanguage=0\r\n\r\n[Edition]\r\nbHoliday=No\r\n"));
  // The page the help screen's "Documentation" opens.
  writeFile(out / "readme.htm", textBytes(readmePage()));
  fs::remove_all(scratch);
  return 0;
}

// ---- Contact sheet ----

void writePNG(const std::string& path, const std::vector<uint32_t>& px, int w, int h) {
  std::vector<uint8_t> raw;
  raw.reserve(size_t(w * 3 + 1) * h);
  for (int y = 0; y < h; y++) {
    raw.push_back(0);
    for (int x = 0; x < w; x++) {
      uint32_t p = px[size_t(y) * w + x];
      raw.push_back(uint8_t(p >> 16));
      raw.push_back(uint8_t(p >> 8));
      raw.push_back(uint8_t(p));
    }
  }
  uLongf len = compressBound(uLong(raw.size()));
  std::vector<uint8_t> z(len);
  compress2(z.data(), &len, raw.data(), uLong(raw.size()), 6);
  z.resize(len);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto be32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
  };
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    be32(png, uint32_t(data.size()));
    std::vector<uint8_t> td(type, type + 4);
    td.insert(td.end(), data.begin(), data.end());
    png.insert(png.end(), td.begin(), td.end());
    be32(png, uint32_t(crc32(0, td.data(), uInt(td.size()))));
  };
  std::vector<uint8_t> ihdr;
  be32(ihdr, uint32_t(w));
  be32(ihdr, uint32_t(h));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", ihdr);
  chunk("IDAT", z);
  chunk("IEND", {});
  writeFile(path, png);
}

int contactSheet(const std::string& path) {
  std::vector<const ResourceRow*> rows;
  std::set<std::string> seen;
  for (const ResourceRow& r : resources::table())
    if ((r.kind == Kind::Sprite || r.kind == Kind::StartupTexture) && seen.insert(r.file).second) rows.push_back(&r);
  std::vector<SheetImage> images = parallel<SheetImage>(rows.size(), [&](size_t i) { return drawSheet(*rows[i]); });

  const int W = 1800, box = 72, pad = 6, label = 16;
  // Lay out first to know the height.
  struct Placed {
    size_t row;
    int frame, x, y, w, h;
  };
  std::vector<Placed> placed;
  std::vector<std::pair<std::string, std::pair<int, int>>> labels;
  int x = pad, y = pad, lineH = 0;
  for (size_t i = 0; i < rows.size(); i++) {
    const ResourceRow& r = *rows[i];
    bool whole = r.frames == 1;
    int n = r.frames;
    int cell = (whole && (r.width > 200 || r.height > 200)) ? 200 : box;
    int per = std::max(1, std::min(n, 12));
    int blockW = std::max(per * (cell + 2), 150), blockH = label + ((n + per - 1) / per) * (cell + 2);
    if (x + blockW > W - pad) {
      x = pad;
      y += lineH + pad;
      lineH = 0;
    }
    labels.push_back({std::string(r.name) + " (" + std::to_string(n) + ")", {x, y + 12}});
    for (int f = 0; f < n; f++) placed.push_back({i, f, x + (f % per) * (cell + 2), y + label + (f / per) * (cell + 2), cell, cell});
    x += blockW + pad;
    lineH = std::max(lineH, blockH);
  }
  int H = y + lineH + pad;
  art::Canvas sheet(W, H);
  sheet.paintAll([](float px, float py) {
    bool dark = (int(px) / 8 + int(py) / 8) % 2;
    return art::rgb(dark ? 0x202830 : 0x2C3440);
  });
  for (const Placed& p : placed) {
    const ResourceRow& r = *rows[p.row];
    const SheetImage& img = images[p.row];
    resources::FrameRect fr = resources::frameRect(r, p.frame);
    float scale = std::min(1.0f, std::min(float(p.w) / fr.width, float(p.h) / fr.height));
    int dw = std::max(1, int(fr.width * scale)), dh = std::max(1, int(fr.height * scale));
    int ox = p.x + (p.w - dw) / 2, oy = p.y + (p.h - dh) / 2;
    for (int yy = 0; yy < dh; yy++)
      for (int xx = 0; xx < dw; xx++) {
        int sx = fr.left + std::min(fr.width - 1, int((xx + 0.5f) / scale)), sy = fr.top + std::min(fr.height - 1, int((yy + 0.5f) / scale));
        uint32_t c = img.px[size_t(sy) * img.w + sx];
        sheet.blend(ox + xx, oy + yy, art::rgb(c & 0xFFFFFF), float(c >> 24) / 255.0f);
      }
  }
  art::Face face("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, 11);
  for (auto& l : labels) {
    face.draw(sheet, art::utf8to32(l.first), float(l.second.first), float(l.second.second), art::rgb(0xE0E8F0));
  }
  writePNG(path, sheet.toOpaque(), W, H);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage = "usage: qmxdata --out FOLDER [--symbols FOLDER] | --sheet FILE.png\n";
  std::string out, sheet, symbols;
  for (int i = 1; i < argc; i += 2) {
    std::string a = argv[i];
    std::string* value = a == "--out" ? &out : a == "--sheet" ? &sheet : a == "--symbols" ? &symbols : nullptr;
    if (!value || i + 1 >= argc || !*argv[i + 1]) {
      std::fprintf(stderr, "qmxdata: %s %s\n%s", value ? "no value after" : "unknown argument", a.c_str(), usage);
      return 2;
    }
    *value = argv[i + 1];
  }
  if (out.empty() && sheet.empty()) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  if (!out.empty() && symbols.empty()) {
    // The symbol lists decide the glyph archives: without them those would be
    // smaller than the game needs, so they are found or the tool stops.
    symbols = QMX_SYMBOL_LISTS;
    if (!fs::exists(fs::path(symbols) / "symbols_ja.txt")) {
      std::fprintf(stderr,
                   "qmxdata: the symbol lists (symbols_ja.txt, symbols_ko.txt) are not in %s; name their folder "
                   "with --symbols\n",
                   symbols.c_str());
      return 1;
    }
  }
  try {
    if (!sheet.empty()) contactSheet(sheet);
    if (!out.empty()) generate(out, symbols);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qmxdata: %s\n", e.what());
    return 1;
  }
  return 0;
}
