/*
 * Supplies data only: seven timed narration lines and a layout, handed to the shared station-sign
 * cutscene that plays them.
 */
#include "game/frontend/CutsceneAlmostComplete.h"

namespace {
// Each row gives a start in seconds, a text id and the seconds it is shown.
const CutsceneStationSign::Narration ALMOST_COMPLETE_NARRATIONS[] = {
    {2.0, 544, 3.0},  {6.0, 545, 3.0},  {20.0, 546, 3.0}, {24.0, 547, 3.0},
    {28.0, 548, 4.0}, {33.0, 549, 4.0}, {38.0, 550, 3.0},
};
}  // namespace

const CutsceneStationSign::Layout CutsceneAlmostComplete::LAYOUT = {
    2, 4, "underConstruction:0", true, 3.6f, 20.0, nullptr, ALMOST_COMPLETE_NARRATIONS, 43.0, 45.0,
};

CutsceneAlmostComplete::CutsceneAlmostComplete() : CutsceneStationSign(LAYOUT) {}
