#include "engine/Context.h"

#include "engine/Camera.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"

KEZ_IMPLEMENT_CLASS(Context, "Context", KezBase);

Context::Context() { camera = new Camera(); }

Context::~Context() {
  delete camera;
  camera = nullptr;
}

namespace {
bool newlyDown(const KezInput* input, int code) { return input && input->newlyDownForGame(code); }
}  // namespace

void Context::tick(double, double callerDt) {
  // The background still sees the previous frame's clock.
  if (background) background->tick(time, dt);
  Context* outer = kez ? kez->currentContext : nullptr;
  if (kez) kez->currentContext = this;

  // Without an engine (tools, tests) the screen runs on its caller's frame time.
  double delta = kez ? kez->getScaledDelta() : callerDt;
  double longest = kez ? kez->maxFrameDuration : 0.5;
  // A long stall (loading, a debugger) moves the screen on by one frame at most.
  if (delta > longest) delta = longest;
  dt = delta * timeScale;
  time = time + dt;
  if (duration != 0.0 && time > duration) bFinished = 1;

  if (camera) {
    camera->tick(time, dt);
    updateMouseWorld();
  }
  tickContents(time, dt);
  if (camera) camera->postTick(time, dt);

  if (kez) kez->currentContext = outer;
  if (foreground) foreground->tick(time, dt);

  if (bSkippable) {
    KezInput* input = kez ? kez->input : nullptr;
    if (newlyDown(input, getFireKeyOption()) || (input && input->anyMouseButtonPressed())) bFinished = 1;
  }
}

void Context::updateMouseWorld() {
  mouseWorldPrevious = mouseWorld;
  Vector3 mouse = kez && kez->input ? kez->input->mousePosition : Vector3();
  mouseWorld = camera ? camera->screenToWorld(mouse.x, mouse.y, 0.0f) : Vector3();
  mouseWorldDelta = mouseWorld - mouseWorldPrevious;
}

void Context::render() {
  if (background) background->render();
  Context* outer = kez ? kez->currentContext : nullptr;
  if (kez) kez->currentContext = this;

  GraphicsDevice* device = kez && kez->pKezGraphics ? kez->pKezGraphics->dxDevice : nullptr;
  Matrix4 view = matrixIdentity();
  if (device) view = device->getTransform(D3DTRANSFORMSTATE_VIEW);
  // The clear is the screen's full-screen background: the coverage pass of an
  // alpha screenshot leaves it out, so the background stays out of the mask.
  bool coveragePass = kez && kez->pKezGraphics && kez->pKezGraphics->bAlphaMaskPass;
  if (clearColour != 0 && device && !coveragePass) device->clear(nullptr, D3DCLEAR_TARGET, clearColour, 1.0f, 0);
  if (camera) camera->render();
  renderContents();
  if (device) device->setTransform(D3DTRANSFORMSTATE_VIEW, view);

  if (kez) kez->currentContext = outer;
  if (foreground) foreground->render();
}
