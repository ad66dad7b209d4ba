/*
 * Builds the shared machinery of the story scenes. The constructor appends the bubble layer, then
 * a narrator screen with three message lines, one linePitch apart, rising from 30 units above the
 * view's bottom; the lines are kept even when empty. narrate splits text at "|" and hands the
 * pieces to narratorHelper from a top line downward. say places speech bubbles beside the speaker.
 * The camera helpers work through the blender's CameraBlend and keep its current distance.
 */
#include "game/frontend/ContextCutscene.h"

#include <vector>

#include "engine/CameraBlend.h"
#include "engine/CameraMoveCutscene.h"
#include "engine/ContextManager.h"
#include "engine/ErrorManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/Renderable.h"
#include "engine/SoundStream.h"
#include "engine/SpiralEffect.h"
#include "game/core/Global.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MessageDisplay.h"
#include "game/widgets/SpeechBubble.h"

namespace {
constexpr float NARRATOR_BOTTOM = 30.0f;
constexpr float BUBBLE_SIDE = 20.0f;
constexpr float BUBBLE_RISE = 20.0f;
}  // namespace

ContextCutscene::ContextCutscene() {
  bubbleLayer = new KezBase();
  append(bubbleLayer);
  narratorLayer = new Context();
  append(narratorLayer);
  FontQuad* font = menuFont("fontLarge");
  // Without a font the pitch is 2. For example, a font 24 high gives 26, so the lines sit at
  // bottom, bottom + 26 and bottom + 52.
  linePitch = float((font ? font->maxHeight : 0) + 2);
  const float bottom = float(-viewHeight() / 2) + NARRATOR_BOTTOM;
  line1 = new MessageDisplay(font, 0.0f, bottom, 0.0f, true);
  line2 = new MessageDisplay(font, 0.0f, bottom + linePitch, 0.0f, true);
  line3 = new MessageDisplay(font, 0.0f, bottom + 2.0f * linePitch, 0.0f, true);
  narratorLayer->append(line1);
  narratorLayer->append(line2);
  narratorLayer->append(line3);
  // The displays are kept when empty so narratorHelper can reuse the same three for every
  // narration.
  line1->deleteWhenEmpty = line2->deleteWhenEmpty = line3->deleteWhenEmpty = 0;
}

void ContextCutscene::onEnter(bool firstEnter) {
  ContextBlender::onEnter(firstEnter);
  // The music is handed over on every entry, not only the first, so returning to the scene hands
  // it over again.
  if (music && kez && kez->audio) kez->audio->setMusic(music);
}

void ContextCutscene::narratorHelper(const std::string& text, double duration, int32_t line) {
  MessageDisplay* display = line == 1 ? line1 : line == 2 ? line2 : line == 3 ? line3 : nullptr;
  if (!display) KEZ_ERROR("Unknown messenger.");
  display->showMessage(text, duration);
}

void ContextCutscene::narrate(const std::string& text, double duration, int32_t firstLine, int32_t textId) {
  std::vector<std::string> pieces;
  // A trailing bar lets the same search find the last piece. For example, "A|B" becomes "A|B|",
  // giving "A" and "B"; an empty text gives one empty piece.
  const std::string split = text + "|";
  for (int32_t start = 0, bar; (bar = findChar(split, '|', start)) >= 0; start = bar + 1)
    pieces.push_back(split.substr(size_t(start), size_t(bar - start)));
  const auto count = int32_t(pieces.size());
  int32_t line = firstLine > 0 ? firstLine : count;
  if (line > LINES || line - count + 1 < 1) {
    KEZ_LOG("Narration %d has %d pieces from line %d; only lines 3 to 1 are shown.", int(textId), int(count),
            int(line));
    // The first pieces, from the top line down, are the ones kept.
    if (line > LINES) line = LINES;
  }
  for (const std::string& piece : pieces) {
    if (line >= 1 && line <= LINES) narratorHelper(piece, duration, line);
    --line;
  }
}

void ContextCutscene::narrateText(int32_t textId, double duration) { narrate(menuText(textId), duration, 0, textId); }

void ContextCutscene::say(const std::string& text, double duration, bool flipped) {
  if (!speaker) return;
  auto* bubble = new SpeechBubble(0);
  const Vector3& at = speaker->position;
  // The side offset is negated for a flipped bubble, and the -1 x scale mirrors its image to
  // match.
  bubble->setPosition(at.x + (flipped ? -BUBBLE_SIDE : BUBBLE_SIDE), at.y + BUBBLE_RISE, at.z);
  if (flipped) bubble->setScale(-1.0f, 1.0f, 1.0f);
  bubble->layout(text, duration);
  bubbleLayer->append(bubble);
  playMenuSound("speechBeep");
}

void ContextCutscene::sayText(int32_t textId, double duration, bool flipped) {
  say(menuText(textId), duration, flipped);
}

// The z argument is ignored; each move keeps the blend's current z, so queued moves never change
// the distance.
void ContextCutscene::addCameraMove(float x, float y, float, double duration, int32_t easing) {
  CameraBlend* blend = getCameraBlend();
  auto* move = new CameraMoveCutscene(x, y, blend->position.z);
  move->duration = duration;
  move->mode = easing;
  blend->append(move);
}

void ContextCutscene::setCamera(float x, float y, float) {
  CameraBlend* blend = getCameraBlend();
  blend->jumpTo(x, y, blend->position.z);
}

// The interval is half-open: a frame ending exactly at `at` fires, and the next frame, starting
// there, does not. For example, time 2.0 with dt 0.5 fires for any `at` in (1.5, 2.0].
bool ContextCutscene::crossed(double time, double dt, double at) { return time - dt < at && at <= time; }

void ContextCutscene::cover() {
  ContextManager* screens = global ? global->contextManager : nullptr;
  // This does nothing without a context manager or its fade effect; a target of 1 means full
  // cover.
  if (screens && screens->fadeEffect) screens->fadeEffect->target = 1.0f;
}

int32_t ContextCutscene::halfWidth() { return viewWidth() / 2; }
int32_t ContextCutscene::halfHeight() { return viewHeight() / 2; }
