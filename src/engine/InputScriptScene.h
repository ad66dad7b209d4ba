#pragma once
#include <memory>
#include <string>

#include "engine/Context.h"

// The screen on which an input script plays one story scene in the running
// program: pushed on the screen stack, it enters the scene the way the story
// stack enters its scenes (the screen transition opens), ticks and draws it
// until the scene raises its exit flag, then lets it go and leaves the stack
// itself. The script follows the scene through a record both share, which
// outlives either side. Owns the scene.
class InputScriptScene : public Context {
 public:
  // What the script knows of the scene.
  struct Run {
    std::string name;
    // The scene's own time at its last tick.
    double time = 0.0;
    // The scene while it runs; null once it has gone.
    const Context* scene = nullptr;
    bool ended = false;
  };

  InputScriptScene(Context* scene, std::shared_ptr<Run> run);
  // A scene still held goes with the screen (the program ended during it).
  ~InputScriptScene() override;

  void tickContents(double time, double dt) override;
  void renderContents() override;
  // Leaving the stack (Escape) ends a scene still playing.
  void onExit(bool popped) override;

 private:
  void letGo();

  Context* scene = nullptr;
  std::shared_ptr<Run> run;
  bool entered = false;
};
