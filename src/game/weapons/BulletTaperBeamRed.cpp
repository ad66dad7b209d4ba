/*
 * The red BulletTaperBeam: same sizes as green, different sprite and sound.
 */
#include "game/weapons/BulletTaperBeamRed.h"

KEZ_IMPLEMENT_CLASS(BulletTaperBeamRed, "_9464c3ff", BulletTaperBeam);

BulletTaperBeamRed::BulletTaperBeamRed() { setLook("taperBeamRed:0", "redBeamSound", 8.0f, 256.0f); }
