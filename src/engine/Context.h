#pragma once
#include <cstdint>

#include "engine/KezBase.h"
#include "engine/KezMath.h"

class Camera;

// One screen or state of the program (the loading screen, a menu page, the
// in-game display, a cutscene scene, the layers of the screen stack). Its
// children are the screen's contents. It keeps a clock of its own, which runs
// at its own speed and can end the screen after a fixed duration, owns a
// camera that sets the view while the contents are drawn, draws a background
// and a foreground outside that camera, projects the mouse into its world, and
// carries the flags by which the screen stack pops, deletes or escapes it.
//
// The screen stack ticks and draws a screen through tickContext and
// renderContext, never as an ordinary child; the time and frame time passed to
// its tick are ignored while an engine runs. Subclasses override onEnter,
// onExit, tickContents and renderContents.
class Context : public KezBase {
  KEZ_DECLARE_CLASS(Context)
 public:
  Context();
  // Deletes the camera, then the contents; background, foreground and custom
  // pointer belong to others.
  ~Context() override;

  // The screen clock and the frame's work; the arguments are ignored (only
  // without an engine does the screen take the frame time it is given).
  void tick(double time, double dt) override;
  void render() override;

  // What the screen stack calls each frame.
  virtual void tickContext(double time, double dt) { tick(time, dt); }
  virtual void renderContext() { render(); }
  // The screen became the top; `firstEnter` only the first time.
  virtual void onEnter(bool firstEnter) { (void)firstEnter; }
  // The screen stopped being the top: `popped` when it left the stack, false
  // when another screen was pushed over it.
  virtual void onExit(bool popped) { (void)popped; }
  // The contents with the screen's own time and frame time: the own timed
  // state, then the children.
  virtual void tickContents(double time, double dt) { KezBase::tick(time, dt); }
  virtual void renderContents() { KezBase::render(); }

  // Projects the input's mouse position onto depth 0 through the camera.
  void updateMouseWorld();

  uint8_t bFinished = 0;
  uint8_t bDeleteWhenFinished = 0;
  uint8_t bEscapable = 1;
  uint8_t bSkippable = 0;
  uint8_t bEscapeOpensConfirm = 0;
  uint8_t bShowMousePointer = 1;
  uint8_t bHideFps = 0;
  double duration = 0.0;  // 0 = unlimited
  uint32_t clearColour = 0;  // 0 = no clear
  KezBase* background = nullptr;
  KezBase* foreground = nullptr;
  KezBase* customPointer = nullptr;
  double time = 0.0;
  double dt = 0.0;
  double timeScale = 1.0;
  Vector3 mouseWorld;
  Vector3 mouseWorldPrevious;
  Vector3 mouseWorldDelta;
  Camera* camera = nullptr;  // may be null; every use tests it
  uint8_t bFirstEnter = 1;
};
