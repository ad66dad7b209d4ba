/*
 * Factory functions that build each menu screen behind a plain Context pointer, so callers need
 * only this file's header and not the screens' own. Every call makes a new object.
 */
#include "game/frontend/MenuScreens.h"

#include "engine/Context.h"
#include "game/frontend/ContextCareerUpload.h"
#include "game/frontend/ContextCredits.h"
#include "game/frontend/ContextDialog.h"
#include "game/frontend/ContextHelp.h"
#include "game/frontend/ContextHighScores.h"
#include "game/frontend/ContextMedals.h"
#include "game/frontend/ContextNetGame.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/frontend/ContextNewPlayer.h"
#include "game/frontend/ContextPlayers.h"


Context* newContextHelp() { return new ContextHelp(); }

Context* newContextDialog(const std::string& title, const std::string& message) {
  auto* dialog = new ContextDialog();
  dialog->title = title;
  dialog->message = message;
  // layout() runs after both texts are set, so it lays out this title and message.
  dialog->layout();
  return dialog;
}

Context* newContextPlayers() { return new ContextPlayers(); }
Context* newContextNewPlayer() { return new ContextNewPlayer(); }
Context* newContextNetWizard() { return new ContextNetWizard(); }

// Passes both arguments straight to the net game's constructor.
Context* newContextNetGame(int32_t gameType, bool bFriendsGame) { return new ContextNetGame(gameType, bFriendsGame); }

Context* newContextCareerUpload() { return new ContextCareerUpload(); }
Context* newContextHighScores() { return new ContextHighScores(); }
Context* newContextMedals() { return new ContextMedals(); }
Context* newContextCredits() { return new ContextCredits(); }
