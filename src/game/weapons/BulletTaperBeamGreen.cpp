/*
 * The green BulletTaperBeam: setLook supplies its sprite, sound, start width and scroll.
 */
#include "game/weapons/BulletTaperBeamGreen.h"

KEZ_IMPLEMENT_CLASS(BulletTaperBeamGreen, "_3fe5e4d5", BulletTaperBeam);

BulletTaperBeamGreen::BulletTaperBeamGreen() { setLook("taperBeamGreen:0", "greenBeamSound", 8.0f, 256.0f); }
