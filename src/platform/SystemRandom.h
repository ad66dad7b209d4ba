#pragma once
#include <cstdint>

// Random words from the system's own source (getrandom), which differs
// between machines, installations and runs, unlike the game's seeded
// generators. For what must tell one installation or one file apart from
// every other, never for what the game's lockstep draws.
namespace SystemRandom {

// A random 32-bit word. Should the system's source fail (a kernel without
// getrandom), the word is made of the clock and the process id, which still
// differ between installations.
uint32_t word();

}  // namespace SystemRandom
