#pragma once
#include <cstdint>

#include "engine/Context.h"

class MenuButton;
class MessageViewer;
class ProgressBar;

// The network wizard's second page: for three seconds it sums the frame rate
// of every frame (1 / the frame's duration) while a bar runs empty, then
// shows the mean of those rates; a mean of at least 20.0 lets the player go
// on to the network configuration, a lower one leaves only Cancel.
class ContextNetSpeedTest : public Context {
 public:
  enum State : int32_t { MEASURING = 1, FINISHED = 2 };
  static constexpr double MEASURE_SECONDS = 3.0;
  static constexpr double REQUIRED_FPS = 20.0;

  ContextNetSpeedTest();

  void tickContents(double time, double dt) override;

  MessageViewer* statusViewer = nullptr;
  MenuButton* nextButton = nullptr;
  ProgressBar* progressBar = nullptr;
  float fpsSum = 0.0f;
  int32_t frameCount = 0;

 private:
  void showResult();
};
