#pragma once
#include <cstdint>
#include <string>

class Context;

// The screens that widgets open anew at every click. Each comes from one
// function so that the screen's own issue only replaces the body; until then
// each is a placeholder: an empty screen that Escape closes and that the
// screen stack deletes when it leaves.

// The help screen (ContextHelp).
Context* newContextHelp();
// A message box with the title and the message ("|" breaks a line), laid out.
Context* newContextDialog(const std::string& title, const std::string& message);
// The player list (ContextPlayers).
Context* newContextPlayers();
// The name entry that creates a profile (ContextNewPlayer).
Context* newContextNewPlayer();
// The network wizard's first page.
Context* newContextNetWizard();
// The network game settings for game type 1-3; bFriendsGame marks an
// internet game among friends (ContextNetGame; the online issues).
Context* newContextNetGame(int32_t gameType, bool bFriendsGame);
// The career upload (ContextCareerUpload).
Context* newContextCareerUpload();
// The hall of fame (ContextHighScores).
Context* newContextHighScores();
// The scrolling credits (ContextCredits).
Context* newContextCredits();
// The career medals (ContextMedals).
Context* newContextMedals();
