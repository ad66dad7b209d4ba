/*
 * Swaps the plain camera that Context's constructor made for a CameraBlend, then hands it back
 * typed.
 */
#include "engine/ContextBlender.h"

#include "engine/CameraBlend.h"

KEZ_IMPLEMENT_CLASS(ContextBlender, "ContextBlender", Context);

ContextBlender::ContextBlender() {
  delete camera;
  camera = new CameraBlend();
}

CameraBlend* ContextBlender::getCameraBlend() const { return static_cast<CameraBlend*>(camera); }
