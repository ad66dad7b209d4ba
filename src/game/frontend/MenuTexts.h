#pragma once
#include <cstdint>

// Text ids of the buttons and choices many screens share.
constexpr int32_t TEXT_OK = 6;
constexpr int32_t TEXT_BACK = 11;
constexpr int32_t TEXT_NEXT = 12;
constexpr int32_t TEXT_CANCEL = 13;
constexpr int32_t TEXT_LOCKED = 27;
constexpr int32_t TEXT_ROOKIE = 44;    // then Veteran, Superstar Hero
constexpr int32_t TEXT_WIZARD = 137;   // "Network Wizard..."
constexpr int32_t TEXT_COUNTRY = 198;  // and its help, 199
