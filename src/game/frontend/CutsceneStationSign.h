#pragma once
#include <cstdint>
#include <span>

#include "game/frontend/ContextCutscene.h"

class IntroStar;

// The enemy space station seen from afar with a sign bobbing beside it: the
// camera pans from the origin onto the station, the narrator speaks at fixed
// times, then the screen is covered, the music fades over 1.0 s and the scene
// ends. What differs between the station scenes (stage, places, sign, pan,
// music, words and times) is the `Layout` each one passes in.
//
// Built in this order: a plain starfield, the station (its part moving to
// (-30, 55) over its first half second), the sign over it, the camera move.
// Every tick the sign is placed first: at (signX hw, 4 cos t - 0.6 hh).
class CutsceneStationSign : public ContextCutscene {
 public:
  struct Narration {
    double at;        // scene time
    int32_t textId;   // narrated with the lines chosen by its pieces
    double duration;  // seconds shown
  };
  struct Layout {
    int32_t stage;          // the station's construction stage, 0 to 3
    int32_t stationX;       // the station's x in half view widths (whole)
    const char* signImage;  // the sign's picture
    bool signMirrored;      // drawn with x scale -1
    float signX;            // the sign's x in half view widths
    double panDuration;     // the camera's glide onto the station (curve 2)
    const char* music;      // started on entry; null leaves the music alone
    std::span<const Narration> narrations;  // in time order
    double cover;           // screen covered and the music fading
    double exit;            // the scene's end
  };

  explicit CutsceneStationSign(const Layout& layout);

  void tickContents(double time, double dt) override;

  static constexpr float SIGN_BOB = 4.0f;
  static constexpr float SIGN_DROP = 0.6f;  // of hh, below the middle
  static constexpr int32_t PAN_CURVE = 2;   // quadratic ease-out
  static constexpr double MUSIC_FADE = 1.0;

  const Layout layout;
  IntroStar* station = nullptr;
  Renderable* sign = nullptr;
};
