/*
 * Hosts one story scene on the screen stack: the first tick enters it and opens the fade, every
 * tick advances it and copies its time into the shared Run, and rendering draws it. When it
 * finishes or the screen is popped, letGo exits and deletes it and marks the Run ended.
 */
#include "engine/InputScriptScene.h"

#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "engine/SpiralEffect.h"

InputScriptScene::InputScriptScene(Context* scene, std::shared_ptr<Run> run) : scene(scene), run(std::move(run)) {
  bDeleteWhenFinished = 1;
  bShowMousePointer = 0;
  clearColour = 0xFF000000;
  // The script reads the live scene through this until letGo or the destructor clears it.
  this->run->scene = scene;
}

InputScriptScene::~InputScriptScene() {
  delete scene;
  run->scene = nullptr;
  run->ended = true;
}

void InputScriptScene::letGo() {
  scene->onExit(true);
  delete scene;
  scene = nullptr;
  run->scene = nullptr;
  run->ended = true;
  KEZ_LOG("Input script: scene %s ended at %.3f.", run->name.c_str(), run->time);
  bFinished = 1;
}

void InputScriptScene::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  if (!scene) return;
  if (scene->bFinished) {
    letGo();
    return;
  }
  if (!entered) {
    entered = true;
    scene->onEnter(true);
    if (auto* screens = dynamic_cast<ContextManager*>(kezParent()); screens && screens->fadeEffect)
      screens->fadeEffect->target = 0.0f;
  }
  scene->tickContext(time, dt);
  run->time = scene->time;
}

void InputScriptScene::onExit(bool popped) {
  Context::onExit(popped);
  if (popped && scene) letGo();
}

void InputScriptScene::renderContents() {
  Context::renderContents();
  if (scene) scene->renderContext();
}
