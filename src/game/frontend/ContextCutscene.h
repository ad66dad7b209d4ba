#pragma once
#include <cstdint>
#include <string>

#include "engine/ContextBlender.h"

class MessageDisplay;
class Renderable;
class SoundStream;

// The base of every story scene: a screen whose camera glides through queued
// moves, with a music stream started each time the scene becomes active, a
// layer for the scenery and speech bubbles (its first child), a narrator
// screen (its second child) with three letter-by-letter lines at the bottom
// of the view, a narrator that splits a text into those lines at "|", speech
// bubbles beside the speaking object, and the timeline helpers that the
// scenes share. Scenes run on clients only, draw only the engine's own C
// generator and register nothing; not registered under a name of its own.
//
// Scene positions are world units in the plane z = 0, the camera looking at
// (0, 0) at first; HW and HH are the integer halves of the view.
class ContextCutscene : public ContextBlender {
 public:
  ContextCutscene();
  ~ContextCutscene() override = default;
  ClassInfo* getClassInfo() const override { return &ContextBlender::classInfo; }

  // Hands `music` (when set) to the music holder, on every activation.
  void onEnter(bool firstEnter) override;

  // `text` on narrator line 1 (bottom), 2 or 3 for `duration` seconds; any
  // other line is fatal ("Unknown messenger.").
  void narratorHelper(const std::string& text, double duration, int32_t line);
  // Splits `text` at "|" and shows every piece at once: the first on line L
  // (`firstLine` when above 0, else the number of pieces), the next one line
  // lower, and so on. Pieces that would land above line 3 or below line 1 are
  // not shown: the top three fit, the rest are dropped with a warning naming
  // `textId` (a translation must not end the program).
  void narrate(const std::string& text, double duration, int32_t firstLine, int32_t textId = -1);
  // narrate of text `textId` of the current language, lines chosen by the count.
  void narrateText(int32_t textId, double duration);
  // A speech bubble (style 0) of `text` beside the speaker, 20 units above
  // and 20 to the right (to the left and mirrored when `flipped`), shown for
  // `duration` seconds (0 or less: by the text's length), with "speechBeep".
  // Nothing without a speaker.
  void say(const std::string& text, double duration, bool flipped);
  // say of text `textId` of the current language.
  void sayText(int32_t textId, double duration, bool flipped);
  // Queues a camera move to look at (x, y) over `duration` seconds along the
  // easing curve; the camera keeps its distance (z is not used).
  void addCameraMove(float x, float y, float z, double duration, int32_t easing);
  // Looks at (x, y) at once, from the current distance (z is not used), and
  // drops every queued move.
  void setCamera(float x, float y, float z = 0.0f);

  // ---- what the scenes share ----
  // True in the one frame in which the scene time passes `at`:
  // time - dt < at <= time. Never with a frame time of 0.
  static bool crossed(double time, double dt, double at);
  // Covers the screen over the next second (the transition's target 1).
  static void cover();
  // Half the view's width and height, integer halves of the view settings.
  static int32_t halfWidth();
  static int32_t halfHeight();
  // Line pitch of the narrator: the large font's height + 2.
  float linePitch = 0.0f;

  SoundStream* music = nullptr;  // owned by the resource manager
  KezBase* bubbleLayer = nullptr;
  Context* narratorLayer = nullptr;
  Renderable* speaker = nullptr;
  MessageDisplay* line1 = nullptr;
  MessageDisplay* line2 = nullptr;
  MessageDisplay* line3 = nullptr;

  static constexpr int32_t LINES = 3;
};
