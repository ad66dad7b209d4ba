#pragma once
#include <cstdint>
#include <string>

class Context;

// The screens that widgets open anew at every click, each made by one
// function so that a widget needs only this header, not the screen's own. The
// screen stack deletes each of them when it leaves.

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
