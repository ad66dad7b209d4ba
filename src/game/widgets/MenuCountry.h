#pragma once
#include "game/widgets/CountryTable.h"
#include "game/widgets/MenuNumber.h"

// The country chooser: the bound integer is a position in the countries'
// display order (sorted by code, "--" first), shown as "code (name)". While
// the pointer is over it, a typed letter moves to the next country whose code
// begins with it (compared lower-cased against the typed character, wrapping
// around). Once a choice is made (the clicked flag is up), the configuration
// record's country code and location follow the chosen country.
class MenuCountry : public MenuNumber {
 public:
  // 512 units wide, limits 0 to COUNTRY_COUNT - 1; rebuilds the display order.
  MenuCountry(float x, float y, float z, const std::string& caption, const std::string& helpText, int32_t* value);

  void tick(double time, double dt) override;
  void drawValue(const Vector3& at) override;
  // The record of the country shown.
  const CountryRecord& getCountry() const;

  // Table indices in display order, shared by every chooser.
  static int32_t order[COUNTRY_COUNT];
};
