#pragma once
// The values every wave script file uses alike: the field's halves, the
// common angles, the wave-number text and how long a wave's texts stay up.
// Included by the script files of this folder only.
#include <cstdint>

#include "game/core/GameField.h"
#include "game/waves/WaveKit.h"

using PathPoint = WaveKit::PathPoint;

// The field's halves, the same on every machine.
constexpr float W = GameField::HALF_WIDTH;
constexpr float H = GameField::HALF_HEIGHT;

constexpr float HALF_PI_F = 1.5707964f;
constexpr float TWO_PI_F = 6.2831855f;

// "Wave %d", and the seconds a wave's texts stay on the screen.
constexpr int32_t TEXT_WAVE_NUMBER = 692;
constexpr float TEXT_SECONDS = 3.0f;
