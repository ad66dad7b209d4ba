/*
 * Uploads the player's configuration record as one form field and follows the request each tick.
 * The first Next builds the field from a fresh image of the configuration and creates the request.
 * From then on showUploadOutcome reports on it every tick, and a further Next finishes the page.
 */
#include "game/frontend/ContextScoreUpload.h"

#include <cstdint>

#include "engine/GameServices.h"
#include "game/core/Global.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/HTTPfile.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/widgets/MessageViewer.h"
#include "game/widgets/UploadField.h"
#include "game/frontend/WizardPages.h"

namespace {
constexpr int32_t SCORE_UPLOAD_TEXT_TITLE = 105;
constexpr int32_t SCORE_UPLOAD_TEXT_INTRO = 109;  // three lines
}  // namespace

ContextScoreUpload::ContextScoreUpload() {
  setUpWizardPage(this);
  addPageTitle(this, menuText(SCORE_UPLOAD_TEXT_TITLE));
  log = addStatusLines(this);
  addCancelButton(this);
  nextButton = addNextButton(this, TEXT_NEXT);
  assignMenuHotkeys(this);
  for (int32_t id = SCORE_UPLOAD_TEXT_INTRO; id < SCORE_UPLOAD_TEXT_INTRO + 3; ++id) log->addMessage(menuText(id));
}

ContextScoreUpload::~ContextScoreUpload() { delete upload; }

std::string ContextScoreUpload::getScoreFileName() { return std::string(getAppName()) + ".hst"; }

void ContextScoreUpload::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  if (upload) showUploadOutcome(log, nextButton, *upload, TEXT_DONE);
  if (!nextButton->wasClicked()) return;
  if (upload) {
    bFinished = 1;
    return;
  }
  // Disabled so that a second click cannot start another request.
  nextButton->disabled = 1;
  log->addMessage(menuText(TEXT_STARTING));
  // The record is a snapshot taken now, exactly Configuration::IMAGE_SIZE bytes; changes made
  // after this point are not sent.
  uint8_t record[Configuration::IMAGE_SIZE];
  global->configuration.writeImage(record);
  KezBase fields;
  fields.append(new UploadField("HSTfile", getScoreFileName(), record, uint32_t(sizeof record)));
  upload = new HTTPfile(HTTPfile::webServerHost(), UPLOAD_PATH, &fields);
}
