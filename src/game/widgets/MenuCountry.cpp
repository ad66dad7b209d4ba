/*
 * Maps the chooser's integer, a position in display order, to a row of the country table through
 * the shared order array, which every constructor rebuilds by sorting row indices by code. A tick
 * first lets the number base step the position, then handles a typed letter. While the clicked
 * flag is up, it copies the country's code and map point into the configuration. Drawing and
 * getCountry clamp the position, so an out-of-range variable shows the nearest end.
 */
#include "game/widgets/MenuCountry.h"

#include <cctype>
#include <cstring>
#include <numbers>

#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/WorldMap.h"

// Each constructor rewrites the whole array.
int32_t MenuCountry::order[COUNTRY_COUNT];

MenuCountry::MenuCountry(float x, float y, float z, const std::string& caption, const std::string& helpText,
                         int32_t* value)
    : MenuNumber(x, y, z, caption, helpText, value, 0, COUNTRY_COUNT - 1, 1) {
  setValue(512);
  auto table = countryTable();
  for (int32_t i = 0; i < COUNTRY_COUNT; ++i) order[i] = i;
  // Selection sort by code in byte order; the first of equal codes stays first.
  for (int32_t i = 0; i < COUNTRY_COUNT - 1; ++i) {
    int32_t m = i;
    for (int32_t j = i + 1; j < COUNTRY_COUNT; ++j)
      if (std::strcmp(table[size_t(order[j])].code, table[size_t(order[m])].code) < 0) m = j;
    std::swap(order[i], order[m]);
  }
}

const CountryRecord& MenuCountry::getCountry() const {
  return countryTable()[size_t(order[clampToRange(value ? *value : 0, 0, COUNTRY_COUNT - 1)])];
}

void MenuCountry::tick(double time, double dt) {
  MenuNumber::tick(time, dt);
  const char c = menuFirstNewChar();
  if (hovered && c != 0 && value) {
    auto table = countryTable();
    const int32_t start = clampToRange(*value, 0, COUNTRY_COUNT - 1);
    // The search starts one past the current position and ends on reaching it again. With 5
    // entries and a start of 3, p visits 4, 0, 1 and 2, and the current country stays if none of
    // them matches.
    for (int32_t p = (start + 1) % COUNTRY_COUNT; p != start; p = (p + 1) % COUNTRY_COUNT) {
      if (std::tolower(static_cast<unsigned char>(table[size_t(order[p])].code[0])) == c) {
        *value = p;
        break;
      }
    }
    // Any typed letter raises the flag, matched or not, so the configuration below is rewritten.
    clicked = 1;
  }
  if (clicked && global) {
    const CountryRecord& country = getCountry();
    Configuration& record = global->configuration;
    record.countryCode[0] = country.code[0];
    record.countryCode[1] = country.code[1];
    constexpr float PI = std::numbers::pi_v<float>;
    // Degrees are turned into radians: a longitude of 90 gives 90 / 180 * pi = pi/2, and a
    // latitude of 45 gives 45 / 90 * pi/2 = pi/4.
    record.mapPosition = WorldMap::angleToPoint(country.longitude * (1.0f / 180.0f) * PI,
                                                country.latitude * (1.0f / 90.0f) * (PI / 2.0f));
  }
}

void MenuCountry::drawValue(const Vector3& at) {
  (void)at;
  const int32_t shown = clampToRange(value ? *value : 0, 0, COUNTRY_COUNT - 1);
  const CountryRecord& country = countryTable()[size_t(order[shown])];
  drawValueText(Kez::format("%s (%s)", country.code, menuText(COUNTRY_NAME_TEXT + order[shown])).c_str());
}
