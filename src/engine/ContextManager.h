#pragma once
#include <cstdint>

#include "engine/Context.h"
#include "engine/ObjectRef.h"

class SpiralEffect;
class VertexBuffer;

// The one screen stack of the program, itself a screen with a clock. Its
// children are the stacked screens: the first child is the bottom, the last
// the top, the active screen; only the top is ticked and drawn. Above the top
// it keeps a pointer layer (the mouse pointer) and a fade layer (the spiral
// fade). It also ticks and draws the hosted game server before everything
// else, handles Escape, pops finished screens, tells screens when they become
// or stop being the top, and draws the frame-rate display and, in a debug
// mode, the frame-rate graph. When the stack runs empty it raises `bEmpty`, on
// which the application closes.
//
// The stacked screens belong to whoever pushed them: the destructor only
// detaches those still on the stack. The two layers are the manager's own.
// A screen that leaves the stack by any other path (removed or deleted by its
// owner) is forgotten: it is not sent onExit, and the next top is entered.
class ContextManager : public Context {
  KEZ_DECLARE_CLASS(ContextManager)
 public:
  ContextManager();
  ~ContextManager() override;

  // Clears the screen's `bFinished` and makes it the new top. It is entered
  // (onEnter) in the next tick.
  void push(Context* screen);
  // The last child, or null when the stack is empty.
  Context* getTop() const { return static_cast<Context*>(lastChild); }

  void tickContents(double time, double dt) override;
  void renderContents() override;

  uint8_t bEmpty = 0;  // set when a tick finds the stack empty; never cleared
  Context* pointerLayer = nullptr;
  KezBase* mousePointer = nullptr;  // null while the game provides none
  Context* fadeLayer = nullptr;
  SpiralEffect* fadeEffect = nullptr;
  // The screen that last received onEnter. A weak reference: a screen may be
  // removed from the stack or deleted by its owner without passing through
  // the pop in tickContents, and must never be told anything afterwards.
  ObjectRef lastEntered;
  Context* top = nullptr;
  float fpsShown = 0.0f;
  double nextFpsUpdate = 0.0;

 private:
  void drawFrameRate();
  void drawFrameGraph();

  VertexBuffer* graph = nullptr;
  VertexBuffer* targetLine = nullptr;
};
