#pragma once

class TimeKeeper;

// Paces the frames: at the end of every frame it waits until one frame period
// has passed since the previous wait ended. The next target is measured from
// the actual end of each wait, so lateness is never made up later and a frame
// that took longer than the period starts the next one at once.
class KezTimer {
 public:
  // `keeper` is the clock to read; null means the engine's time keeper.
  explicit KezTimer(TimeKeeper* keeper = nullptr) : keeper(keeper) {}
  ~KezTimer() = default;
  KezTimer(const KezTimer&) = delete;
  KezTimer& operator=(const KezTimer&) = delete;

  // Restarts pacing from now with `period` seconds per frame.
  void start(double period);
  // Waits out the rest of the current frame period.
  void wait();

  // A wait longer than this is cut short and reported.
  static constexpr double MAX_WAIT = 1.0;

  double frameTime = 0;          // game time at which the last wait ended
  double previousFrameTime = 0;  // the frameTime before it
  double period = 0;             // frame period, seconds
  double lateness = 0;           // seconds by which the last wait overshot its target

 private:
  TimeKeeper* clock() const;
  double now() const;

  TimeKeeper* keeper;
};
