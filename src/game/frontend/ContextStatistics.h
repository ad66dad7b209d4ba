#pragma once
#include <cstdint>
#include <string>

#include "engine/Context.h"

class CareerStats;

// "Career Statistics": eleven lines of the current profile's career figures,
// each a label and its value, worked out once when the screen is built.
// Escape and Back close it; it deletes itself when it leaves the stack.
class ContextStatistics : public Context {
 public:
  ContextStatistics();

  // The value texts of the lines, in the lines' order (score, flight time,
  // missions flown and completed, missiles, lives lost, then the shot,
  // power-up, food, coin and kill ratios).
  static constexpr int LINE_COUNT = 11;
  static std::string lineValue(const CareerStats& stats, int line);

  // A score kept as units and billions, read as billions x 1,000,000,000 +
  // units and grouped whole.
  static std::string formatBig(int32_t units, int32_t billions);
  // Whole seconds as "hh:mm:ss" (hours not capped). A time that is not a
  // number or negative shows 00:00:00; a time beyond what 64 bits count is
  // held to the most they do.
  static std::string formatTime(double seconds);
  // numerator / denominator as "%.2lf%%", 0.00% when the denominator is not
  // above 0; the numerator is taken in single precision.
  static std::string formatPercentage(int32_t numerator, int32_t denominator);
};
