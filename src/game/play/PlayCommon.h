#pragma once
// What several files of the game's play folder use alike. Included by the
// .cpp files of this folder only.
#include <cstdint>

#include "game/core/Global.h"
#include "game/net/NetRole.h"

namespace {
// Bonus codes handed to PlayerInfo::giveBonus by the player and the sequencer.
constexpr int32_t BONUS_EXTRA_LIFE = 1;
constexpr int32_t BONUS_EXTRA_MISSILE = 2;
constexpr int32_t BONUS_WEAPON_SWITCH = 4;
constexpr int32_t BONUS_MULTI_KILL = 6;
constexpr int32_t BONUS_CHARITY = 7;
constexpr int32_t BONUS_CLEAN_SWEEP = 9;
constexpr int32_t BONUS_EARLY_BIRD = 10;
constexpr int32_t BONUS_MEDALS = 11;
}  // namespace
