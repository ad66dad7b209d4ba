#pragma once
// The angles and small helpers that many files of this folder use alike.
// Included by the folder's own sources only.
#include <cmath>

#include "engine/KezMath.h"
#include "game/core/Global.h"

namespace {
constexpr float PI = 3.1415927f;
constexpr float HALF_PI = 1.5707964f;

// A vector from a peer is used only when all three parts are finite.
inline bool finiteVector(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace
