#pragma once
#include <cstdint>

// The platform C library's random generator, reproduced exactly: every
// "rand() / 32768", "rand() % n" and seed of the game means this generator, not
// the host's (which gives other numbers and a range to 2^31). Each thread has
// its own state, seeded with 1 until kezSrand is called on that thread.
constexpr int KEZ_RAND_MAX = 0x7FFF;

// The next number, 0 to KEZ_RAND_MAX.
int kezRand();
void kezSrand(unsigned int seed);
// This thread's generator as it stands: kezSrand of it goes on with the same
// numbers.
unsigned int kezRandState();
// 32 bits built from 32 calls, each adding kezRand() % 2 below the bits
// drawn before, so the first drawn bit ends up most significant.
uint32_t kezRandBits32();
