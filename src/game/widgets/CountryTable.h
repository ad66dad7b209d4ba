#pragma once
#include <cstdint>
#include <span>

// The countries of the country chooser, indexed 0 to COUNTRY_COUNT - 1: a
// two-letter code and one point inside the country (degrees, north and east
// positive). The display name of country i is text COUNTRY_NAME_TEXT + i.
// Index 0 is "--", "not specified", at (0, 0).
struct CountryRecord {
  char code[3];
  float latitude;
  float longitude;
};

constexpr int32_t COUNTRY_COUNT = 240;
constexpr int32_t COUNTRY_NAME_TEXT = 809;

std::span<const CountryRecord> countryTable();
