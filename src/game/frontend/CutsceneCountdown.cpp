/*
 * Gives CutsceneStationSign this scene's Layout: eight narration rows from 10 s to 40 s, the
 * "musicVesk" stream, and cover and exit at 45 s and 47 s.
 */
#include "game/frontend/CutsceneCountdown.h"

namespace {
const CutsceneStationSign::Narration COUNTDOWN_NARRATIONS[] = {
    {10.0, 551, 3.0}, {14.0, 552, 3.0}, {18.0, 553, 4.0}, {23.0, 554, 3.0},
    {27.0, 555, 3.0}, {31.0, 556, 3.0}, {35.0, 557, 3.0}, {40.0, 558, 3.0},
};
}  // namespace

const CutsceneStationSign::Layout CutsceneCountdown::LAYOUT = {
    3, -2, "grandOpening:0", false, -2.4f, 10.0, "musicVesk", COUNTDOWN_NARRATIONS, 45.0, 47.0,
};

CutsceneCountdown::CutsceneCountdown() : CutsceneStationSign(LAYOUT) {}
