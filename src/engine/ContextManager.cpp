/*
 * Runs the screen stack each frame. tickContents ticks the hosted server, turns Escape into
 * finishing the top or pushing the confirmation screen, and pops finished tops. It then sends
 * onExit and onEnter when the top has changed, and ticks the layers and the top. renderContents
 * draws in a fixed order: server, top, pointer, fade, frame-rate text, frame graph. lastEntered is
 * the state that the pop and the enter steps share.
 */
#include "engine/ContextManager.h"

#include <string>

#include "engine/FontQuad.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "engine/ResourceManager.h"
#include "engine/SpiralEffect.h"
#include "engine/TimeKeeper.h"
#include "engine/VertexBuffer.h"
#include "platform/InputCodes.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(ContextManager, "ContextManager", Context);

namespace {
// The frame-rate text in the application's small font, once it is loaded.
void drawSmallText(float x, float y, const std::string& text, uint32_t colour, uint32_t flags) {
  KezBase* found = kez && kez->resourceManager ? kez->resourceManager->find("fontSmall", false) : nullptr;
  if (FontQuad* font = dynamic_cast<FontQuad*>(found)) font->drawTextAt(x, y, 0.0f, colour, flags, text.c_str());
}
}  // namespace

// Each layer is a plain screen whose only child is its effect; the pointer layer stays childless
// when createMousePointer returns null.
ContextManager::ContextManager() {
  pointerLayer = new Context();
  mousePointer = createMousePointer();
  if (mousePointer) pointerLayer->append(mousePointer);
  fadeLayer = new Context();
  fadeEffect = new SpiralEffect();
  fadeLayer->append(fadeEffect);
}

ContextManager::~ContextManager() {
  // The stacked screens belong to their owners: detach them, delete nothing.
  while (lastChild) remove(lastChild);
  lastEntered.set(nullptr);
  delete graph;
  delete targetLine;
  delete pointerLayer;
  delete fadeLayer;
  pointerLayer = fadeLayer = nullptr;
  mousePointer = nullptr;
  fadeEffect = nullptr;
}

void ContextManager::push(Context* screen) {
  // A screen that already has a parent, this stack included, fails the assertion, so no screen is
  // stacked twice.
  KEZ_ASSERT(screen && !screen->parent);
  screen->bFinished = 0;
  append(screen);
}

void ContextManager::tickContents(double time, double dt) {
  if (KezBase* server = getHostedServer()) server->tick(time, dt);

  KezInput* input = kez ? kez->input : nullptr;
  Context* current = getTop();
  bool escape = input && input->newlyDownForGame(InputCodes::DIK_ESCAPE);
  if (current && escape && current->bEscapable) {
    if (!current->bEscapeOpensConfirm) {
      current->bFinished = 1;
    } else {
      // A confirmation screen that is missing or already shown is not pushed
      // (again): a screen can be on the stack only once.
      Context* confirm = getConfirmationScreen();
      if (confirm && !confirm->parent) push(confirm);
    }
  }

  // Pops finished screens from the top down, so one tick can unwind several. onExit(true) comes
  // after removal and before the optional delete. Clearing lastEntered means the screen below is
  // entered fresh, not told onExit(false).
  while (Context* finished = getTop()) {
    if (!finished->bFinished) break;
    remove(finished);
    finished->onExit(true);
    lastEntered.set(nullptr);
    if (finished->bDeleteWhenFinished) delete finished;
  }

  // With nothing left, top is cleared and no layer is ticked this frame.
  if (!getTop()) {
    bEmpty = 1;
    top = nullptr;
    return;
  }

  top = getTop();
  // A deleted screen reads null here; one removed by its owner is no longer
  // ours to tell anything.
  Context* entered = static_cast<Context*>(lastEntered.get());
  if (entered && entered->parent != this) {
    lastEntered.set(nullptr);
    entered = nullptr;
  }
  // The previous top, if still stacked, hears onExit(false) first; firstEnter is true only once,
  // since bFirstEnter is cleared right after.
  if (top != entered) {
    if (entered) entered->onExit(false);
    top->onEnter(top->bFirstEnter != 0);
    top->bFirstEnter = 0;
    if (fadeEffect) fadeEffect->target = 0.0f;
    lastEntered.set(top);
  }

  if (input) input->bReleaseMouseAtEdge = top->bShowMousePointer;
  if (top->customPointer) top->customPointer->tick(time, dt);
  pointerLayer->tickContext(time, dt);
  fadeLayer->tickContext(time, dt);
  top->tickContext(time, dt);
}

void ContextManager::renderContents() {
  if (KezBase* server = getHostedServer()) server->render();
  Context* current = getTop();
  if (!current) return;
  current->renderContext();
  // A screen's own pointer replaces the pointer layer; with bShowMousePointer clear, neither is
  // drawn.
  if (current->bShowMousePointer) {
    if (current->customPointer) current->customPointer->render();
    else pointerLayer->renderContext();
  }
  fadeLayer->renderContext();
  if (!current->bHideFps && getShowFpsOption()) drawFrameRate();
  if (kez && (kez->debugLevel & 4)) drawFrameGraph();
}

void ContextManager::drawFrameRate() {
  double now = kez && kez->timeKeeper ? kez->timeKeeper->getTime() : 0.0;
  // The shown value changes at most every 0.125 s; without a time keeper now stays 0, so fpsShown
  // stays 0.
  if (now > nextFpsUpdate) {
    nextFpsUpdate = now + 0.125;
    fpsShown = float(kez ? kez->fpsReal : 0.0);
  }
  KezGraphics* g = kez ? kez->pKezGraphics : nullptr;
  if (!g) return;
  // Right-aligned at the top right corner of the view, without the glyph cache.
  drawSmallText(float(g->fovWidth / 2 - 2), float(g->fovHeight / 2 - 2),
                Kez::format("%.1lf", double(fpsShown)), 0xFFFFFFFF, FontQuad::NO_CACHE | FontQuad::RIGHT);
}

void ContextManager::drawFrameGraph() {
  KezGraphics* g = kez ? kez->pKezGraphics : nullptr;
  if (!g || !g->dxDevice) return;
  const int32_t halfW = g->fovWidth / 2, halfH = g->fovHeight / 2;
  if (!graph) graph = new VertexBuffer(Kez::FRAME_RING_SIZE);
  if (!targetLine) targetLine = new VertexBuffer(2);
  // Newest first: vertex i is the entry i frames before the current one.
  for (int32_t i = 0; i < Kez::FRAME_RING_SIZE; ++i) {
    // C++ % keeps the sign, so with frameCount 5, i 7 and ring size N the first % gives -2, and
    // adding N then taking % again gives N - 2.
    int32_t index = ((kez->frameCount - i) % Kez::FRAME_RING_SIZE + Kez::FRAME_RING_SIZE) % Kez::FRAME_RING_SIZE;
    int32_t v = kez->frameRing[index];
    // Values up to 30 are red, up to 60 yellow, above 60 green.
    uint32_t colour = v <= 30 ? 0xFF800000 : v <= 60 ? 0xFFC0C000 : 0xFF008000;
    // x steps one unit left per older frame from the right edge; a value of 60 sits 15 units above
    // the bottom edge.
    graph->vertexData[i] = {float(halfW - i), float(v / 4 - halfH), 0.0f, colour, 0.0f, 0.0f};
  }
  graph->upload();
  int32_t m = getMaximumFpsOption();
  // The red line marks the height the graph gives the maximum-fps option, across the graph's
  // width.
  float y = float(m / 4 - halfH);
  targetLine->vertexData[0] = {float(halfW - Kez::FRAME_RING_SIZE), y, 0.0f, 0xFFFF0000, 0.0f, 0.0f};
  targetLine->vertexData[1] = {float(halfW), y, 0.0f, 0xFFFF0000, 0.0f, 0.0f};
  targetLine->upload();
  g->dxDevice->setTransform(D3DTRANSFORMSTATE_WORLD, matrixIdentity());
  graph->render(nullptr, D3DPT_LINESTRIP, 0, Kez::FRAME_RING_SIZE);
  targetLine->render(nullptr, D3DPT_LINESTRIP, 0, 2);
}
