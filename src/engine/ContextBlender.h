#pragma once
#include "engine/Context.h"

class CameraBlend;

// A screen whose camera is a CameraBlend: its view can glide through queued
// keys and shake. The game's world view is one; everything else is Context's.
class ContextBlender : public Context {
  KEZ_DECLARE_CLASS(ContextBlender)
 public:
  // Replaces the plain camera that Context made with a CameraBlend.
  ContextBlender();

  // The camera as the blend it is; null when there is none.
  CameraBlend* getCameraBlend() const;
};
