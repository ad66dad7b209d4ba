// Drawing N textured, alpha-blended 32 x 32 sprites per frame, offscreen:
// through our device the way the engine draws them (one world transform and one
// 4-vertex strip per sprite, fixed states) beside SDL2's own renderer drawing
// the same quads with SDL_RenderGeometry. Each frame ends when the picture is
// finished (a one-pixel read-back), so both sides pay for the drawing itself.
#include <SDL.h>
// Defined before including gl.h so that the header also declares the prototypes of extension
// functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/KezMath.h"
#include "platform/GLGraphicsDevice.h"
#include "platform/PlatformWindow.h"

namespace {
constexpr int W = 800, H = 600, SPRITE = 32;

struct Sprite {
  float x, y;  // centre in pixels from the top left
};

std::vector<Sprite> makeSprites(int n) {
  std::vector<Sprite> s(static_cast<size_t>(n));
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 214013u + 2531011u;
    return float((seed >> 16) & 0x7FFF) / 32768.0f;
  };
  for (auto& sp : s) {
    sp.x = 16.0f + next() * float(W - 32);
    sp.y = 16.0f + next() * float(H - 32);
  }
  return s;
}

// Builds ARGB words for a disc. Alpha is 0xFF where the pixel is strictly within radius 16 of (16,
// 16) and 0 outside. Red is x*8 and green is y*8 (0 to 248), and blue is fixed at 0x80. For
// example, (31, 16) has dx² = 225 < 256, so it is opaque with red 248.
std::vector<uint32_t> spritePixels() {
  std::vector<uint32_t> p(SPRITE * SPRITE);
  for (int y = 0; y < SPRITE; ++y)
    for (int x = 0; x < SPRITE; ++x) {
      int dx = x - 16, dy = y - 16;
      uint32_t a = dx * dx + dy * dy < 256 ? 0xFF : 0x00;
      p[size_t(y * SPRITE + x)] = a << 24 | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x80;
    }
  return p;
}

// One untimed warm-up frame runs first. Then frames run until `seconds` have passed and at least
// three frames are done, and the result is frames over measured time. A budget of 0 therefore
// still times three frames.
template <typename Frame>
double framesPerSecond(Frame frame, double seconds) {
  frame();  // warm-up
  int frames = 0;
  auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  do {
    frame();
    ++frames;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (elapsed < seconds || frames < 3);
  return frames / elapsed;
}

// Returns 0 fps after printing the error when the window, its GL context or the device cannot be
// made.
double runOurDevice(int n, double seconds) {
  std::string error;
  std::unique_ptr<PlatformWindow> window(PlatformWindow::create("bench", error));
  if (!window || !window->createGLContext(false, error)) {
    std::fprintf(stderr, "our device: %s\n", error.c_str());
    return 0;
  }
  std::unique_ptr<GraphicsDevice> d(GLGraphicsDevice::create(window->sdlWindow(), W, H, 32, error));
  if (!d) {
    std::fprintf(stderr, "our device: %s\n", error.c_str());
    return 0;
  }
  d->setTransform(D3DTRANSFORMSTATE_PROJECTION, matrixPerspectiveLH(2.0f, 1.5f, 1.0f, 1048576.0f));
  d->setTransform(D3DTRANSFORMSTATE_VIEW, matrixLookAtLH(Vector3(0, 0, -400), Vector3(0, 0, 0), Vector3(0, 1, 0)));
  d->setRenderState(D3DRENDERSTATE_LIGHTING, 0);
  d->setRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  d->setRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  d->setRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->setRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  d->setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->setTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->setTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  d->setTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  // The texture is filled row by row at the lock's pitch, since a row of the locked surface may be
  // longer than the 128 bytes of one sprite row.
  std::unique_ptr<DeviceTexture> tex(d->createTexture(SPRITE, SPRITE, D3DX_SF_A8R8G8B8));
  std::vector<uint32_t> pixels = spritePixels();
  LockedRect r;
  tex->lock(r);
  for (int y = 0; y < SPRITE; ++y) std::memcpy(r.bits + y * r.pitch, &pixels[size_t(y * SPRITE)], SPRITE * 4);
  tex->unlock();
  // One quad centred on the origin, as a skin keeps it.
  std::unique_ptr<DeviceVertexBuffer> vb(d->createVertexBuffer(4, D3DVBCAPS_WRITEONLY));
  Vertex* v = nullptr;
  vb->lock(v);
  // Strip order is top-left, top-right, bottom-left, bottom-right in y-up space, so v = 0 sits at
  // y = +16.
  v[0] = {-16, 16, 0, 0xFFFFFFFF, 0, 0};
  v[1] = {16, 16, 0, 0xFFFFFFFF, 1, 0};
  v[2] = {-16, -16, 0, 0xFFFFFFFF, 0, 1};
  v[3] = {16, -16, 0, 0xFFFFFFFF, 1, 1};
  vb->unlock();
  std::vector<Sprite> sprites = makeSprites(n);
  auto frame = [&] {
    d->clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d->beginScene();
    for (const Sprite& s : sprites) {
      // Moves a top-left-origin pixel centre to origin-centred, y-up coordinates. (400, 300)
      // becomes (0, 0), and (16, 16) becomes (-384, 284).
      d->setTransform(D3DTRANSFORMSTATE_WORLD, matrixTranslation(s.x - W / 2.0f, H / 2.0f - s.y, 0));
      d->setTexture(0, tex.get());
      d->drawPrimitiveVB(D3DPT_TRIANGLESTRIP, vb.get(), 0, 4, 0);
    }
    d->endScene();
    uint32_t px;
    // Reading one pixel makes GL finish the frame's drawing before the clock moves on. The value
    // itself is never used.
    glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &px);
    d->present(false);
  };
  double fps = framesPerSecond(frame, seconds);
  tex.reset();
  vb.reset();
  d.reset();
  return fps;
}

double runSdlRenderer(int n, double seconds) {
  // Forces SDL's OpenGL back end, so both sides draw through GL.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_Window* w = SDL_CreateWindow("bench sdl", 0, 0, W, H, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!r) {
    std::fprintf(stderr, "SDL renderer: %s\n", SDL_GetError());
    if (w) SDL_DestroyWindow(w);
    return 0;
  }
  std::vector<uint32_t> pixels = spritePixels();
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, SPRITE, SPRITE);
  SDL_UpdateTexture(tex, nullptr, pixels.data(), SPRITE * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  std::vector<Sprite> sprites = makeSprites(n);
  // Each sprite takes four vertices and six indices, all submitted in one SDL_RenderGeometry call.
  std::vector<SDL_Vertex> verts(size_t(n) * 4);
  std::vector<int> indices(size_t(n) * 6);
  const SDL_Color white = {255, 255, 255, 255};
  auto frame = [&] {
    // The quads are rebuilt every frame, as positions change in a game.
    for (size_t i = 0; i < sprites.size(); ++i) {
      float x0 = sprites[i].x - 16, y0 = sprites[i].y - 16, x1 = x0 + 32, y1 = y0 + 32;
      verts[i * 4 + 0] = {{x0, y0}, white, {0, 0}};
      verts[i * 4 + 1] = {{x1, y0}, white, {1, 0}};
      verts[i * 4 + 2] = {{x0, y1}, white, {0, 1}};
      verts[i * 4 + 3] = {{x1, y1}, white, {1, 1}};
      // Two triangles per quad, 0-1-2 and 1-3-2. Sprite 2 yields indices 8, 9, 10, 9, 11, 10.
      const int q[6] = {0, 1, 2, 1, 3, 2};
      for (int k = 0; k < 6; ++k) indices[i * 6 + size_t(k)] = int(i * 4) + q[k];
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderGeometry(r, tex, verts.data(), int(verts.size()), indices.data(), int(indices.size()));
    uint32_t px;
    SDL_Rect one = {0, 0, 1, 1};
    // The same one-pixel read-back as our device's, so both sides wait for the drawing to finish.
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
    SDL_RenderPresent(r);
  };
  double fps = framesPerSecond(frame, seconds);
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  return fps;
}
}  // namespace

int main(int argc, char** argv) {
  // The optional first argument is the time budget per measurement. atof turns a non-number into
  // 0, which still times three frames.
  double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  // SDL draws offscreen unless the caller already chose a video driver; setenv's last argument
  // only matters once the variable is known to be unset.
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  std::printf("%-8s %16s %16s\n", "sprites", "our device fps", "SDL2 render fps");
  // For each count, our device runs first, then SDL, each making and destroying its own window and
  // context before the other starts.
  for (int n : {1000, 10000}) {
    double ours = runOurDevice(n, seconds);
    double sdl = runSdlRenderer(n, seconds);
    std::printf("%-8d %16.1f %16.1f\n", n, ours, sdl);
  }
  SDL_Quit();
  return 0;
}
