// The story scene base: the narrator's lines, speech bubbles beside the
// speaker, the music handed over on every activation, the camera moves, the
// timeline rule, the narrations of every story text in every language, and
// every scene's speech bubbles inside the view in every language.
#include <string>
#include <vector>

#include "support/SceneTestKit.h"
#include "engine/CameraBlend.h"
#include "engine/CameraMoveCutscene.h"
#include "engine/FontQuad.h"
#include "engine/KezAudio.h"
#include "engine/SoundStream.h"
#include "game/frontend/ContextCutscene.h"
#include "game/frontend/OverlayStack.h"
#include "game/widgets/MessageDisplay.h"
#include "game/widgets/SpeechBubble.h"
#include "language/Language.h"

namespace {

class CutsceneTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadStandInResources({"speechBubble", "speechBeep", "musicTheme", "musicVesk"});
    scene = new ContextCutscene();
  }
  void TearDown() override {
    delete scene;
    ScreenTest::TearDown();
  }
  // Letters shown on narrator line 1, 2 and 3.
  std::vector<size_t> lettersOnLines() const {
    return {scene->line1->count(), scene->line2->count(), scene->line3->count()};
  }
  int beeps() const {
    int n = 0;
    for (const GameHarness::SoundStart& s : game.soundsStarted()) n += s.name == "speechBeep";
    return n;
  }
  static SoundStream* music(const char* name) {
    return dynamic_cast<SoundStream*>(kez->resourceManager->find(name, true));
  }
  ContextCutscene* scene = nullptr;
};

TEST_F(CutsceneTest, BuiltWithItsLayersAndThreeKeptLinesAtTheBottom) {
  EXPECT_EQ(scene->firstKezChild(), scene->bubbleLayer);
  EXPECT_EQ(scene->bubbleLayer->nextKezSibling(), scene->narratorLayer);
  EXPECT_NE(scene->getCameraBlend(), nullptr);
  EXPECT_EQ(scene->getClassInfo(), &ContextBlender::classInfo);
  const float pitch = float(global->fonts[Global::FONT_LARGE]->maxHeight + 2);
  EXPECT_EQ(scene->linePitch, pitch);
  const MessageDisplay* lines[] = {scene->line1, scene->line2, scene->line3};
  KezBase* child = scene->narratorLayer->firstKezChild();
  for (int i = 0; i < 3; ++i, child = child->nextKezSibling()) {
    EXPECT_EQ(child, lines[i]);
    EXPECT_EQ(lines[i]->position, Vector3(0.0f, -300.0f + 30.0f + float(i) * pitch, 0.0f));
    EXPECT_EQ(lines[i]->letterByLetter, 1);
    EXPECT_EQ(lines[i]->deleteWhenEmpty, 0);
    EXPECT_EQ(lines[i]->font, global->fonts[Global::FONT_LARGE]);
  }
  EXPECT_EQ(scene->speaker, nullptr);
  EXPECT_EQ(scene->music, nullptr);
}

TEST_F(CutsceneTest, NarrationFillsTheLinesFromTheTopDown) {
  struct Case {
    std::string text;
    int32_t firstLine;
    std::vector<size_t> letters;  // on lines 1, 2, 3
  } cases[] = {
      {"A|BB|CCC", 0, {3, 2, 1}},  // A on top, C at the bottom, all at once
      {"A|BB", 0, {2, 1, 0}},
      {"A", 0, {1, 0, 0}},
      {"A", 2, {0, 1, 0}},  // one piece with firstLine 2: the middle line
      {"A", 3, {0, 0, 1}},
      {"A|BB", 3, {0, 2, 1}},
  };
  for (const Case& c : cases) {
    for (MessageDisplay* line : {scene->line1, scene->line2, scene->line3}) line->showMessage("", 1.0);
    scene->narrate(c.text, 3.0, c.firstLine);
    EXPECT_EQ(lettersOnLines(), c.letters) << c.text << " from " << c.firstLine;
  }
  // The lines stay when their texts are over.
  game.runFrames(1);
  scene->tickContext(0.0, 0.0);
  EXPECT_EQ(scene->line1->parent, scene->narratorLayer);
}

TEST_F(CutsceneTest, ATextWithTooManyPiecesShowsWhatFitsAndNeverEndsTheProgram) {
  struct Case {
    std::string text;
    int32_t firstLine;
    std::vector<size_t> letters;
  } cases[] = {
      {"A|BB|CCC|DDDD", 0, {3, 2, 1}},   // the fourth piece is dropped
      {"A|BB|CCC|DDDD|E", 0, {3, 2, 1}},
      {"A|BB", 1, {1, 0, 0}},            // the second would be below line 1
      {"A|BB|CCC", 2, {2, 1, 0}},
  };
  for (const Case& c : cases) {
    for (MessageDisplay* line : {scene->line1, scene->line2, scene->line3}) line->showMessage("", 1.0);
    scene->narrate(c.text, 3.0, c.firstLine, 444);
    EXPECT_EQ(lettersOnLines(), c.letters) << c.text << " from " << c.firstLine;
  }
  EXPECT_TRUE(game.logText().find("Narration 444 has 4 pieces from line 4; only lines 3 to 1 are shown.") !=
              std::string::npos);
  EXPECT_TRUE(game.logText().find("Narration 444 has 2 pieces from line 1") != std::string::npos);
}

TEST(CutsceneTexts, EveryStoryTextHasAtMostThreePiecesInEveryLanguage) {
  Language language;
  for (int32_t l = 0; l < Language::LANGUAGE_MAX; ++l)
    for (int32_t id = 431; id <= 570; ++id) {
      const std::string text = language.getTextAt(id, l);
      size_t bars = 0;
      for (char ch : text) bars += ch == '|';
      EXPECT_LE(bars, 2u) << "text " << id << " in language " << l << ": " << text;
    }
}

TEST_F(CutsceneTest, SpeechBubblesSitBesideTheSpeakerAndBeep) {
  scene->say("Hello", 2.0, false);
  EXPECT_EQ(scene->bubbleLayer->count(), 0u);  // no speaker: nothing made,
  EXPECT_EQ(beeps(), 0);                       // nothing played

  Renderable hero;
  hero.setPosition(100.0f, 50.0f, 0.0f);
  scene->speaker = &hero;
  struct Case {
    bool flipped;
    Vector3 at;
    float xScale;
  } cases[] = {{false, {120.0f, 70.0f, 0.0f}, 1.0f}, {true, {80.0f, 70.0f, 0.0f}, -1.0f}};
  for (const Case& c : cases) {
    scene->say("Hello|there", 2.0, c.flipped);
    auto* bubble = dynamic_cast<SpeechBubble*>(scene->bubbleLayer->lastChild);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->position, c.at);
    EXPECT_EQ(bubble->scale.x, c.xScale);
    EXPECT_EQ(bubble->style, 0);
    EXPECT_DOUBLE_EQ(bubble->timeLeft, 2.0);
    EXPECT_EQ(bubble->lines, (std::vector<std::string>{"Hello", "there "}));
  }
  EXPECT_EQ(beeps(), 2);
  scene->say("Hi", 0.0, false);  // a duration of 0: by the text's length
  EXPECT_DOUBLE_EQ(dynamic_cast<SpeechBubble*>(scene->bubbleLayer->lastChild)->timeLeft, 2.5);
  scene->bubbleLayer->deleteChildren();
}

TEST_F(CutsceneTest, EveryActivationHandsTheMusicOverAgain) {
  // A scene without music leaves what plays alone.
  kez->audio->setMusic(music("musicVesk"));
  scene->onEnter(true);
  EXPECT_EQ(kez->audio->currentMusic, music("musicVesk"));

  // On the screen stack: entered, covered by another screen, the music
  // changed, entered again.
  scene->music = music("musicTheme");
  game.screens()->push(scene);
  game.runFrames(2);
  EXPECT_EQ(kez->audio->currentMusic, music("musicTheme"));
  auto* over = new Context();
  over->bDeleteWhenFinished = 1;
  game.screens()->push(over);
  game.runFrames(2);
  kez->audio->setMusic(music("musicVesk"));
  over->bFinished = 1;
  game.runFrames(2);
  EXPECT_EQ(game.screens()->getTop(), scene);
  EXPECT_EQ(kez->audio->currentMusic, music("musicTheme"));
  game.screens()->remove(scene);
}

TEST_F(CutsceneTest, CameraMovesKeepTheDistanceAndAJumpDropsThem) {
  CameraBlend* camera = scene->getCameraBlend();
  const float z = camera->position.z;
  scene->addCameraMove(100.0f, 50.0f, 999.0f, 2.0, 5);
  scene->addCameraMove(-40.0f, 10.0f, 0.0f, 1.0, 0);
  ASSERT_EQ(camera->count(), 2u);
  auto* first = dynamic_cast<CameraMoveCutscene*>(camera->firstChild);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->position, Vector3(100.0f, 50.0f, z));
  EXPECT_EQ(first->duration, 2.0);
  EXPECT_EQ(first->mode, 5);
  camera->tick(0.0, 2.0);  // the first move done
  camera->tick(0.0, 1.0);  // and the second
  EXPECT_EQ(camera->position, Vector3(-40.0f, 10.0f, z));

  scene->addCameraMove(300.0f, 300.0f, 0.0f, 1.0, 0);
  scene->setCamera(7.0f, 8.0f);
  EXPECT_EQ(camera->count(), 0u);
  EXPECT_EQ(camera->position, Vector3(7.0f, 8.0f, z));
  camera->tick(0.0, 0.5);
  EXPECT_EQ(camera->position, Vector3(7.0f, 8.0f, z));
}

TEST(CutsceneTimeline, ARowFiresOnceInTheFrameThatPassesIt) {
  struct Case {
    double time, dt, at;
    bool fires;
  } cases[] = {
      {5.5, 0.015, 5.5, true},     // exactly on it
      {5.51, 0.015, 5.5, true},    // the first frame after it
      {5.525, 0.015, 5.5, false},  // the frame after that
      {5.49, 0.015, 5.5, false},   // not yet
      {5.5, 0.0, 5.5, false},      // a frame of no time passes nothing
      {12.0, 2.0, 10.5, true},     // a long frame passes several rows
      {12.0, 2.0, 11.5, true},
      {12.0, 2.0, 10.0, false},    // it starts after 10.0
      {0.015, 0.015, 0.0, false},  // the start is not passed by the first frame
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContextCutscene::crossed(c.time, c.dt, c.at), c.fires) << c.time << " " << c.dt << " " << c.at;
}

class EverySceneTest : public SceneTest {};

// Every bubble below `node`.
void collectBubbles(KezBase* node, std::vector<SpeechBubble*>& found) {
  for (KezBase* k = node->firstKezChild(); k; k = k->nextKezSibling()) {
    if (auto* b = dynamic_cast<SpeechBubble*>(k)) found.push_back(b);
    collectBubbles(k, found);
  }
}

// Every scene of every story break played through in frames of 0.1 s, in
// every language (the Japanese and Korean editions with their glyphs): in
// every frame, each bubble that is shown, its shadow 4 units lower
// included, lies inside the view of its scene's camera.
TEST_F(EverySceneTest, EverySpeechBubbleStaysInsideTheViewInEveryLanguage) {
  constexpr double FRAME = 0.1;
  for (int32_t lang = 0; lang < Language::LANGUAGE_MAX; ++lang) {
    SCOPED_TRACE(lang);
    useLanguage(lang);
    int shown = 0;
    for (int32_t type = 1; type <= OverlayStack::LAST_TYPE; ++type)
      for (Context* scene : OverlayStack::scenesOfType(type)) {
        for (int frame = 1; frame * FRAME < 120.0 && !scene->bFinished; ++frame) {
          const double t = frame * FRAME;
          scene->camera->tick(t, FRAME);
          scene->tickContents(t, FRAME);
          scene->camera->postTick(t, FRAME);
          std::vector<SpeechBubble*> bubbles;
          collectBubbles(scene, bubbles);
          for (SpeechBubble* b : bubbles) {
            if (b->timeLeft <= 0.0 || b->bHidden || !b->image) continue;
            ++shown;
            // The panel's mesh is centred on its origin; the world matrix
            // places it.
            const Vector3 half = b->image->getHalfSize();
            for (float x : {-half.x, half.x})
              for (float y : {-half.y - 4.0f, half.y}) {
                Vector3 world;
                transformCoord(world, Vector3(x, y, 0.0f), b->worldMatrix);
                const Vector3 on = onScreen(*scene->camera, world);
                EXPECT_LE(std::fabs(on.x), 1.0f) << "story break " << type << " at " << t << " s: " << b->lines[0];
                EXPECT_LE(std::fabs(on.y), 1.0f) << "story break " << type << " at " << t << " s: " << b->lines[0];
              }
          }
        }
        delete scene;
      }
    EXPECT_GT(shown, 0);
  }
}

}  // namespace
