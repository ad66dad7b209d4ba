/*
 * Measures how fast the game draws while fifty explosion particles spread behind the page, then
 * decides whether the player may go on to the network configuration. The constructor builds the
 * page and enters MEASURING. Each tick in that state adds one frame's rate to fpsSum and
 * frameCount and drains the bar. After three seconds showResult reports the mean, enables Next on
 * a pass and moves to FINISHED, which stops the sampling. A click on Next then pushes the
 * configuration page.
 */
#include "game/frontend/ContextNetSpeedTest.h"

#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "engine/ResourceManager.h"
#include "engine/Texture.h"
#include "game/core/Global.h"
#include "game/core/ProgressBar.h"
#include "game/frontend/ContextNetConfig.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/widgets/MessageViewer.h"
#include "game/frontend/WizardPages.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/ExplosionEmitter.h"

namespace {
constexpr int32_t SPEED_TEST_TEXT_TITLE = 148;
constexpr int32_t TEXT_MEASURING = 149;
constexpr int32_t SPEED_TEST_TEXT_PLEASE_WAIT = 150;
constexpr int32_t TEXT_AVERAGE = 151;
constexpr int32_t TEXT_TOO_SLOW = 152;
constexpr int32_t TEXT_NEEDED = 153;
}  // namespace

ContextNetSpeedTest::ContextNetSpeedTest() {
  setUpWizardPage(this);
  // The drawing load being measured: fifty explosion particles spreading out
  // from the centre, the first child so that they are drawn under the widgets.
  append(new ExplosionEmitter(50, 0.0f, 0.0f, 0.0f, 50.0f, 500.0f, 0.0f, EffectKit::TWO_PI, 0.333, 0.5, 4.0f, 10.0f,
                              0xFFFFFFFF));
  addPageTitle(this, menuText(SPEED_TEST_TEXT_TITLE));
  statusViewer = addStatusLines(this);
  addCancelButton(this);
  nextButton = addNextButton(this, TEXT_NEXT);
  // Next stays off until showResult finds a passing mean.
  nextButton->disabled = 1;
  auto* bar = dynamic_cast<Texture*>(kez->resourceManager->find("percentageBar", true));
  KEZ_ASSERT(bar);
  progressBar = new ProgressBar(bar, 0, 1);
  progressBar->setPosition(0.0f, float(-(viewHeight() / 4)), 0.0f);
  // The bar starts full; each measuring tick sets it to the share of the three seconds still left,
  // so at 1.5 s it reads 0.5.
  progressBar->setValue(1.0f);
  append(progressBar);
  assignMenuHotkeys(this);
  statusViewer->addMessage(menuText(TEXT_MEASURING));
  statusViewer->addMessage(menuText(SPEED_TEST_TEXT_PLEASE_WAIT));
  setState(MEASURING, 0.0);
}

void ContextNetSpeedTest::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  if (state == MEASURING) {
    // A frame of no duration has no rate: it adds nothing.
    if (dt > 0.0) {
      // The result is a mean of per-frame rates, not frames over elapsed time: frames of 0.01 s
      // and 0.09 s add 100 and about 11.1, a mean of about 55.6, where two frames in 0.1 s would
      // count as 20.
      fpsSum += float(1.0 / dt);
      frameCount += 1;
    }
    progressBar->setValue(float(1.0 - timeInState / MEASURE_SECONDS));
    if (timeInState > MEASURE_SECONDS) showResult();
  }
  if (nextButton->wasClicked()) {
    bFinished = 1;
    global->contextManager->push(new ContextNetConfig());
  }
}

void ContextNetSpeedTest::showResult() {
  // With no sampled frame the mean is 0, which fails.
  const double average = frameCount > 0 ? double(fpsSum) / double(frameCount) : 0.0;
  statusViewer->addMessage(Kez::format(menuText(TEXT_AVERAGE), average));
  // A mean of exactly 20.0 passes.
  if (average >= REQUIRED_FPS) {
    statusViewer->addMessage(menuText(TEXT_SUCCESS));
    nextButton->disabled = 0;
  } else {
    statusViewer->addMessage(menuText(TEXT_TOO_SLOW));
    statusViewer->addMessage(Kez::format(menuText(TEXT_NEEDED), REQUIRED_FPS));
    statusViewer->addMessage(menuText(TEXT_FAILED));
  }
  setState(FINISHED, 0.0);
  progressBar->bHidden = 1;
}
