/*
 * The Vesk BulletTaperBeam: a wider start width and faster scroll than red or green.
 */
#include "game/weapons/BulletTaperBeamVesk.h"

KEZ_IMPLEMENT_CLASS(BulletTaperBeamVesk, "_21014683", BulletTaperBeam);

BulletTaperBeamVesk::BulletTaperBeamVesk() { setLook("taperBeamVesk:0", "veskBeamSound", 30.0f, 512.0f); }
