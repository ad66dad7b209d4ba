#pragma once
// What several enemy files use alike. Included by the .cpp files of this
// folder only.
#include <cmath>
#include <cstdint>

#include "engine/KezMath.h"
#include "game/core/GameField.h"
#include "game/net/NetRole.h"

namespace {
// Angles in single precision, as the enemies' motion and aim compute them.
constexpr float PI = 3.1415927f;
constexpr float TWO_PI = 6.2831855f;
constexpr float HALF_PI = 1.5707964f;
constexpr float QUARTER_PI = 0.78539819f;

// The whole game field, never the window.
constexpr float FIELD_WIDTH = float(GameField::WIDTH);
constexpr float FIELD_HEIGHT = float(GameField::HEIGHT);

// Damage kinds, the bits of a hit's kind mask: default, gatling and laser;
// lightning; neutron and plasma; fork.
constexpr int32_t KIND_PLAIN = 2;
constexpr int32_t KIND_LIGHTNING = 4;
constexpr int32_t KIND_HEAVY = 8;
constexpr int32_t KIND_FORK = 16;

// A strip's anchor at the middle of its left edge.
constexpr int32_t ANCHOR_LEFT_MIDDLE = 4;

// Seconds at least between two feathers plucked from a zorblet by hits.
constexpr double PLUCK_PAUSE = 0.5;

// The left and right points of the bottom edge a saucer's beams sweep.
const Vector3 BEAM_SWEEP_LEFT(-0.4f * FIELD_WIDTH, -0.5f * FIELD_HEIGHT, 0.0f);
const Vector3 BEAM_SWEEP_RIGHT(0.4f * FIELD_WIDTH, -0.5f * FIELD_HEIGHT, 0.0f);

inline bool onClientRole(NetRole* r) { return r && !r->isServer; }

inline bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace
