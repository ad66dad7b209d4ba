/*
 * Engine-owned detail value that GameOptions::detail uses until the game repoints it.
 */
#include "engine/GameOptions.h"

namespace {
int32_t engineDetail = GameOptions::MAX_DETAIL;
}

int32_t* GameOptions::detail = &engineDetail;
