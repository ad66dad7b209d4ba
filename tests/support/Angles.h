#pragma once

// The angles tests write their expected values with, as the floats nearest
// to them. They are shared because test files are compiled together in
// batches, where each file's own copy would be a second definition.
inline constexpr float PI = 3.1415927f;
inline constexpr float HALF_PI = 1.5707964f;
inline constexpr float TWO_PI = 6.2831855f;
