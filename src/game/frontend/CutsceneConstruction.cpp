/*
 * Fills the station-sign Layout for this scene: six narration rows from 2 s to 34 s, with cover
 * and exit at 39 s and 41 s.
 */
#include "game/frontend/CutsceneConstruction.h"

namespace {
const CutsceneStationSign::Narration CONSTRUCTION_NARRATIONS[] = {
    {2.0, 538, 3.0}, {6.0, 539, 3.0}, {20.0, 540, 4.0}, {25.0, 541, 4.0}, {30.0, 542, 3.0}, {34.0, 543, 3.0},
};
}  // namespace

const CutsceneStationSign::Layout CutsceneConstruction::LAYOUT = {
    1, 4, "underConstruction:0", true, 3.6f, 20.0, nullptr, CONSTRUCTION_NARRATIONS, 39.0, 41.0,
};

CutsceneConstruction::CutsceneConstruction() : CutsceneStationSign(LAYOUT) {}
