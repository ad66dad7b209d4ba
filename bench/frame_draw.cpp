// One whole frame of a busy screen, offscreen: 2,000 moving, turning sprites
// cut from five sheets of the stand-in data, and 50 lines of text of which 5
// change every frame.
//
// Our side runs the real engine: Textures loaded from the archive with their
// side files, one Renderable per sprite over a frame Skin, the screen's Camera,
// the archive's "fontMedium" FontQuad drawing every line through its glyph
// cache, the GL device underneath. Each frame is one pass of the engine's
// frame step over a screen (a Context) that moves the sprites in its tick and
// draws them and the text under its camera: input, audio, the screen's tick,
// clear, begin scene, the screen, end scene, console, statistics, present, with
// no pacing wait. It runs twice: with the default graphics settings, where
// every texture surface is 256 x 256 and the larger sheets become mosaics of
// tiles (a sprite may then need several tiles, and every change of texture
// ends the device's batch), and with whole textures.
//
// The peer draws the same sprites from the same decoded images with SDL2's own
// renderer (SDL_RenderCopyExF, which batches) and the same lines with SDL2_ttf
// (DejaVu Sans at the height of our font), keeping one texture per line and
// rendering a line again only when its text changed, which is what a careful
// SDL2_ttf program does.
//
// Each frame on both sides ends with a one-pixel read-back of the picture and
// glFinish, so the time includes the GPU's work, not just its queueing.
//
// Usage: bench_frame_draw [seconds per side, default 2]
#include <SDL.h>
#include <SDL_ttf.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/FileManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/MemoryImageFile.h"
#include "engine/Renderable.h"
#include "engine/Skin.h"
#include "engine/Texture.h"
#include "game/startup/ResourceTable.h"
#include "platform/PlatformWindow.h"

namespace {
constexpr int W = 800, H = 600;
constexpr int SPRITES = 2000, LINES = 50, CHANGING_LINES = 5;
constexpr int RUN = 40;  // consecutive sprites share a sheet, as objects of one kind do
const char* const SHEETS[] = {"asteroid", "spaceship", "coin", "explosion", "bulletDefault"};
constexpr const char* TTF_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// ---- the scene, the same for both sides ----

struct SpriteSpec {
  int sheet, frame;
  float x, y;         // centre of the path, world units (origin at the centre, y up)
  float phase, spin;  // radians; radians per frame
};

std::vector<SpriteSpec> makeSprites(const std::vector<int>& framesPerSheet) {
  std::vector<SpriteSpec> s(SPRITES);
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 214013u + 2531011u;
    return float((seed >> 16) & 0x7FFF) / 32768.0f;
  };
  for (int i = 0; i < SPRITES; ++i) {
    SpriteSpec& sp = s[size_t(i)];
    sp.sheet = (i / RUN) % int(framesPerSheet.size());
    sp.frame = i % framesPerSheet[size_t(sp.sheet)];
    sp.x = (next() - 0.5f) * float(W - 60);
    sp.y = (next() - 0.5f) * float(H - 60);
    sp.phase = next() * 6.2831853f;
    sp.spin = (next() - 0.5f) * 0.1f;
  }
  return s;
}

// Where sprite `s` is and how it is turned in frame `f`: a small circle and a steady spin.
void placeAt(const SpriteSpec& s, int f, float& x, float& y, float& angle) {
  float a = s.phase + float(f) * 0.05f;
  x = s.x + 20.0f * std::cos(a);
  y = s.y + 20.0f * std::sin(a);
  angle = s.spin * float(f);
}

// Line i of frame f as Windows-1252 bytes; the last CHANGING_LINES lines change every frame.
std::string lineText(int i, int f) {
  static const char* const words[] = {
      "Wave cleared, bonus awarded",     "Caf\xE9 na\xEFve \xC9lan No\xEBl \xC7" "a va",
      "Shields 100%  Hull 100%",         "Player two joined the game",
      "Press Fire to continue",          "\xC0 bient\xF4t, \xFC" "ber gro\xDF",
      "Lives 3  Missiles 12  Keys 0",    "Satellite destroyed: +500",
  };
  if (i >= LINES - CHANGING_LINES) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Score %07d  Frame %d", f * 37 + i * 1000, f);
    return buf;
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "%02d %s", i, words[i % 8]);
  return buf;
}

// Top-left corner of line i, world units: two columns of 25 lines.
void linePlace(int i, float lineHeight, float& x, float& y) {
  x = i < LINES / 2 ? -390.0f : 10.0f;
  y = 290.0f - float(i % (LINES / 2)) * lineHeight;
}

std::string utf8FromCp1252(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += char(c);
    } else {  // the letters used here lie in the Latin-1 part of the code page
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// ---- timing ----

struct Figures {
  int frames = 0;
  double meanMs = 0, p50Ms = 0, p99Ms = 0, fps = 0;
};

template <typename Frame>
Figures timeFrames(Frame frame, double seconds) {
  for (int f = 0; f < 3; ++f) frame(f);  // warm-up: caches filled, drivers settled
  std::vector<double> ms;
  auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  for (int f = 3; elapsed < seconds || ms.size() < 10; ++f) {
    auto t0 = std::chrono::steady_clock::now();
    frame(f);
    auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    elapsed = std::chrono::duration<double>(t1 - start).count();
  }
  Figures r;
  r.frames = int(ms.size());
  double sum = 0;
  for (double m : ms) sum += m;
  r.meanMs = sum / double(ms.size());
  r.fps = double(ms.size()) / elapsed;
  std::sort(ms.begin(), ms.end());
  r.p50Ms = ms[ms.size() / 2];
  r.p99Ms = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  return r;
}

// The decoded sheets, for the peer.
struct SheetImage {
  MemoryImageFile::Decoded image;
  std::vector<resources::FrameRect> frames;
};

// ---- our engine ----

// The screen: its contents move in the screen's tick and are drawn under its
// camera, then the text lines over them.
class BenchScreen : public Context {
 public:
  BenchScreen(const std::vector<SpriteSpec>& layout, std::vector<std::unique_ptr<Renderable>>& sprites, FontQuad& font,
              float lineHeight)
      : layout_(layout), sprites_(sprites), font_(font), lineHeight_(lineHeight) {
    clearColour = 0xFF000000;
  }
  void tickContents(double, double) override {
    for (size_t i = 0; i < sprites_.size(); ++i) {
      float x, y, angle;
      placeAt(layout_[i], kez->frameCount, x, y, angle);
      const Vector3 position(x, y, 0), rotation(0, 0, angle);
      sprites_[i]->setTransform(nullptr, &position, &rotation, nullptr);
    }
  }
  void renderContents() override {
    for (auto& s : sprites_) s->draw();
    for (int i = 0; i < LINES; ++i) {
      float x, y;
      linePlace(i, lineHeight_, x, y);
      text_ = lineText(i, kez->frameCount);
      font_.drawTextAt(x, y, 0, 0xFFFFFFFF, 0, text_.c_str());
    }
  }

 private:
  const std::vector<SpriteSpec>& layout_;
  std::vector<std::unique_ptr<Renderable>>& sprites_;
  FontQuad& font_;
  float lineHeight_;
  std::string text_;
};

// Starts the engine, runs the frames, and hands back the sheets' pixels and
// the font's line height for the peer. `simulate256` is the graphics setting
// "bSimulate256x256TextureHW" (on by default): every texture surface is then
// 256 x 256, and larger sheets become mosaics of tiles.
Figures runEngine(double seconds, bool simulate256, std::vector<SheetImage>& sheetsOut, int& fontHeight,
                  std::string& problem) {
  std::string error;
  std::unique_ptr<PlatformWindow> window(PlatformWindow::create("frame bench", error));
  if (!window) {
    problem = error;
    return {};
  }
  auto* engine = new Kez();
  KezGraphics& g = *kez->pKezGraphics;
  if (g.screenWidth != W) {
    problem = "the engine's view is not 800 x 600";
    delete engine;
    return {};
  }
  g.bSimulate256x256TextureHW = simulate256;
  kez->fileManager->useWad(std::string(QMX_BENCH_DATA_DIR) + "/Qmxdemo.dat");
  const bool keepImages = sheetsOut.empty();

  std::vector<std::unique_ptr<Texture>> sheets;
  std::vector<int> framesPerSheet;
  for (const char* name : SHEETS) {
    const resources::ResourceRow* row = resources::find(name);
    sheets.emplace_back(new Texture(row->file, row->flags, D3DX_SF_UNKNOWN));
    framesPerSheet.push_back(int(sheets.back()->skins.size()));
    if (!keepImages) continue;
    SheetImage img;
    MemoryImageFile file(*kez->fileManager, row->file);
    img.image.width = file.width;
    img.image.height = file.height;
    img.image.pixels = file.imageData;
    for (int i = 0; i < framesPerSheet.back(); ++i) img.frames.push_back(resources::frameRect(*row, i));
    sheetsOut.push_back(std::move(img));
  }

  // The font as the loader builds it.
  std::vector<std::unique_ptr<Texture>> glyphs;
  auto font = std::make_unique<FontQuad>();
  for (const resources::FontRow& row : resources::fonts()) {
    if (std::string(row.name) != "fontMedium") continue;
    font->spaceWidth = row.spaceWidth;
    font->defaultSpacing = row.letterSpacing;
    font->upperAccentBase = row.accentDropUpper;
    font->lowerAccentBase = row.accentDropLower;
    font->bUseCache = row.textCache;
    font->bClearToWhite = row.whiteCacheBackground;
    for (int i = 0; i < row.sourceCount; ++i) {
      const resources::ResourceRow* r = resources::find(row.sources[i].texture);
      glyphs.emplace_back(new Texture(r->file, r->flags, D3DX_SF_UNKNOWN));
      font->addSourceTexture(glyphs.back().get(), row.sources[i].firstSymbol);
    }
    if (row.composeAccents) font->buildFont();
  }
  fontHeight = font->maxHeight;
  const float lineHeight = float(H - 20) / float(LINES / 2);

  std::vector<SpriteSpec> layout = makeSprites(framesPerSheet);
  std::vector<std::unique_ptr<Renderable>> sprites;
  for (const SpriteSpec& s : layout) {
    sprites.emplace_back(new Renderable());
    sprites.back()->setImage(sheets[size_t(s.sheet)]->skins[size_t(s.frame)]);
  }
  BenchScreen screen(layout, sprites, *font, lineHeight);
  g.bUseVSync = 0;
  kez->timer.start(0.0);  // no pacing: every frame starts as soon as the last one is shown
  // The picture is complete: wait for it before it is shown.
  kez->onPictureComplete = [] {
    uint32_t px;
    glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &px);
    glFinish();
  };
  auto frame = [&](int) { kez->runFrame(&screen); };
  Figures r = timeFrames(frame, seconds);
  std::printf("our engine%s: %d renderables drawn, %d vertices, %d textures per frame; %d glyph cache rows filled in %d frames\n",
              simulate256 ? " (256 x 256 textures)" : "", kez->frameCounters[Kez::FC_RENDERABLES_DRAWN], kez->frameCounters[Kez::FC_VERTICES],
              kez->frameCounters[Kez::FC_TEXTURES_USED], font->cacheFills, r.frames + 3);

  kez->onPictureComplete = nullptr;
  sprites.clear();
  font.reset();  // before the textures its glyphs lie in
  glyphs.clear();
  sheets.clear();
  delete engine;
  window.reset();
  return r;
}

// ---- SDL2's renderer and SDL2_ttf ----

Figures runSdl(double seconds, const std::vector<SheetImage>& images, int fontHeight, std::string& problem) {
  if (TTF_Init() != 0) {
    problem = TTF_GetError();
    return {};
  }
  // The point size whose line height is closest to our font's tallest glyph.
  TTF_Font* ttf = nullptr;
  for (int pt = 6; pt < 64; ++pt) {
    TTF_Font* f = TTF_OpenFont(TTF_FILE, pt);
    if (!f) break;
    if (TTF_FontHeight(f) >= fontHeight || pt == 63) {
      ttf = f;
      break;
    }
    TTF_CloseFont(f);
  }
  if (!ttf) {
    problem = std::string(TTF_FILE) + ": " + TTF_GetError();
    TTF_Quit();
    return {};
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_Window* w = SDL_CreateWindow("frame bench sdl", 0, 0, W, H, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!r) {
    problem = SDL_GetError();
    if (w) SDL_DestroyWindow(w);
    TTF_CloseFont(ttf);
    TTF_Quit();
    return {};
  }
  std::vector<SDL_Texture*> sheets;
  std::vector<int> framesPerSheet;
  for (const SheetImage& img : images) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, img.image.width,
                                       img.image.height);
    SDL_UpdateTexture(t, nullptr, img.image.pixels.data(), img.image.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    sheets.push_back(t);
    framesPerSheet.push_back(int(img.frames.size()));
  }
  std::vector<SpriteSpec> layout = makeSprites(framesPerSheet);
  const float lineHeight = float(H - 20) / float(LINES / 2);
  struct Line {
    std::string text;
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
  };
  std::vector<Line> lines(LINES);
  const SDL_Color white = {255, 255, 255, 255};
  auto frame = [&](int f) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const SpriteSpec& s : layout) {
      float x, y, angle;
      placeAt(s, f, x, y, angle);
      const resources::FrameRect& fr = images[size_t(s.sheet)].frames[size_t(s.frame)];
      SDL_Rect src = {fr.left, fr.top, fr.width, fr.height};
      SDL_FRect dst = {x + W / 2.0f - fr.width / 2.0f, H / 2.0f - y - fr.height / 2.0f, float(fr.width),
                       float(fr.height)};
      // Screen y grows downwards, so the world's counter-clockwise turn is a negative angle.
      SDL_RenderCopyExF(r, sheets[size_t(s.sheet)], &src, &dst, double(-angle) * 57.29577951308232, nullptr,
                        SDL_FLIP_NONE);
    }
    for (int i = 0; i < LINES; ++i) {
      Line& l = lines[size_t(i)];
      std::string text = utf8FromCp1252(lineText(i, f));
      if (text != l.text || !l.texture) {
        if (l.texture) SDL_DestroyTexture(l.texture);
        SDL_Surface* s = TTF_RenderUTF8_Blended(ttf, text.c_str(), white);
        l.texture = SDL_CreateTextureFromSurface(r, s);
        l.w = s->w;
        l.h = s->h;
        SDL_FreeSurface(s);
        l.text = text;
      }
      float x, y;
      linePlace(i, lineHeight, x, y);
      SDL_FRect dst = {x + W / 2.0f, H / 2.0f - y, float(l.w), float(l.h)};
      SDL_RenderCopyF(r, l.texture, nullptr, &dst);
    }
    uint32_t px;
    SDL_Rect one = {0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
    glFinish();
    SDL_RenderPresent(r);
  };
  Figures fig = timeFrames(frame, seconds);
  std::printf("SDL2: DejaVu Sans at line height %d for our %d\n", TTF_FontHeight(ttf), fontHeight);
  for (Line& l : lines)
    if (l.texture) SDL_DestroyTexture(l.texture);
  for (SDL_Texture* t : sheets) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  TTF_CloseFont(ttf);
  TTF_Quit();
  return fig;
}

void printRow(const char* side, const Figures& f) {
  std::printf("%-30s %7d %9.3f %9.3f %9.3f %9.1f\n", side, f.frames, f.meanMs, f.p50Ms, f.p99Ms, f.fps);
}
}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);

  // The engine writes its log into the current folder and its settings into
  // the user data folder: both go to a scratch folder removed at the end.
  std::filesystem::path oldCwd = std::filesystem::current_path();
  std::string scratch = (std::filesystem::temp_directory_path() / "qmx_frame_bench_XXXXXX").string();
  if (!mkdtemp(scratch.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  std::filesystem::create_directories(scratch + "/3.51");
  setenv("U3_APP_DATA_PATH", scratch.c_str(), 1);
  std::filesystem::current_path(scratch);

  std::vector<SheetImage> images;
  int fontHeight = 0;
  std::string problem;
  Figures ours = runEngine(seconds, true, images, fontHeight, problem);
  Figures whole;
  if (problem.empty()) whole = runEngine(seconds, false, images, fontHeight, problem);
  std::filesystem::current_path(oldCwd);
  std::filesystem::remove_all(scratch);
  if (!problem.empty()) {
    std::fprintf(stderr, "our engine: %s\n", problem.c_str());
    return 1;
  }
  Figures peer = runSdl(seconds, images, fontHeight, problem);
  if (!problem.empty()) {
    std::fprintf(stderr, "SDL2: %s\n", problem.c_str());
    return 1;
  }
  std::printf("%d sprites from %zu sheets, %d text lines (%d changing every frame), %d x %d, offscreen\n", SPRITES,
              images.size(), LINES, CHANGING_LINES, W, H);
  std::printf("%-30s %7s %9s %9s %9s %9s\n", "side", "frames", "mean ms", "p50 ms", "p99 ms", "fps");
  printRow("our engine, default settings", ours);
  printRow("our engine, whole textures", whole);
  printRow("SDL2 renderer + SDL2_ttf", peer);
  SDL_Quit();
  return 0;
}
