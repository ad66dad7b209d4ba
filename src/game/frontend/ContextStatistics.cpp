#include "game/frontend/ContextStatistics.h"
#include "game/frontend/FrontendCommon.h"

#include "engine/Kez.h"
#include "game/records/CareerStats.h"
#include "game/core/Global.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/widgets/TextLabel.h"

namespace {
constexpr int32_t STATISTICS_TEXT_TITLE = 239;
constexpr int32_t TEXT_FIRST_LABEL = 256;  // "Career score"; the lines' labels follow in order
constexpr int64_t BILLION = 1000000000;
// The largest whole number of seconds shown: far beyond any flight, and well
// inside what a double converts to a 64-bit integer exactly.
constexpr double LONGEST_TIME = 9.0e18;

// The label, right-aligned 5 units left of x, and the value, left-aligned 5
// units right of it, both vertically centred on y.
void addLine(Context* screen, float x, float y, const char* label, const std::string& value) {
  auto* left = new TextLabel(x - 5.0f, y, 0.0f, label, menuFont("fontMedium"), MENU_IDLE_COLOUR);
  left->textFlags = 2 | 4;
  left->shadow = 0;
  screen->append(left);
  auto* right = new TextLabel(x + 5.0f, y, 0.0f, value, menuFont("fontMedium"), 0xFFFFFFFF);
  right->textFlags = 4;
  screen->append(right);
}
}  // namespace

ContextStatistics::ContextStatistics() {
  bDeleteWhenFinished = 1;
  background = global->menuBackground;
  append(newMenuTitle(STATISTICS_TEXT_TITLE));
  auto* back = new MenuButtonBack(bottomRowX(-1), bottomRowY(), 0.0f, menuText(TEXT_BACK), "");
  back->setValue(128);
  append(back);
  const CareerStats& stats = global->profiles.getCurrentProfile().careerStats;
  for (int line = 0; line < LINE_COUNT; ++line)
    addLine(this, 0.0f, float(150 - 30 * line), menuText(TEXT_FIRST_LABEL + line), lineValue(stats, line));
  assignMenuHotkeys(this);
}

std::string ContextStatistics::lineValue(const CareerStats& s, int line) {
  switch (line) {
    case 0: return formatBig(s.score, s.scoreBillions);
    case 1: return formatTime(s.flightTime);
    case 2: return formatNumberGrouped(s.missionsFlown);
    case 3: return formatNumberGrouped(s.missionsCompleted);
    case 4: return formatNumberGrouped(s.missilesUsed);
    case 5: return formatNumberGrouped(s.livesLost);
    case 6: return formatPercentage(s.shotsImpacted, s.shotsFired);
    case 7: return formatPercentage(s.powerupsCollected, s.powerupsSpawned);
    case 8: return formatPercentage(s.foodCollected, s.foodSpawned);
    case 9: return formatPercentage(s.coinsCollected, s.coinsSpawned);
    case 10: return formatPercentage(s.enemiesKilled, s.enemiesSpawned);
  }
  return "";
}

std::string ContextStatistics::formatBig(int32_t units, int32_t billions) {
  // Grouping the whole sum gives the billions, then the units with their
  // leading zeros; in 64 bits no counter pair overflows.
  return formatNumberGrouped(int64_t(billions) * BILLION + int64_t(units));
}

std::string ContextStatistics::formatTime(double seconds) {
  int64_t s = 0;
  if (seconds >= LONGEST_TIME) s = int64_t(LONGEST_TIME);
  else if (seconds > 0.0) s = int64_t(seconds);  // NaN fails both tests
  return Kez::format("%02lld:%02lld:%02lld", (long long)(s / 3600), (long long)(s / 60 % 60), (long long)(s % 60));
}

std::string ContextStatistics::formatPercentage(int32_t numerator, int32_t denominator) {
  double percent = 0.0;
  if (denominator > 0) percent = double(float(numerator) / float(denominator)) * 100.0;
  return Kez::format("%.2lf%%", percent);
}
