#pragma once
#include "engine/ObjectRef.h"
#include "game/play/ContextOverlay.h"

class MenuButton;

// The pause menu of a running game, shared like every overlay: the server's
// root opens it when a player presses Escape or Pause, and the whole game
// stands still for every player until any one of them resumes. "Quit game"
// makes that player's machine leave the game. The paused game stays visible
// behind the menu; in network games and playbacks the other players'
// pointers are shown with their names. Neither button acts in the pause's
// first 0.75 s. Registered (its record names Context as the parent); the
// factory makes the complete menu.
class OverlayPause : public ContextOverlay {
  KEZ_DECLARE_CLASS(OverlayPause)
 public:
  // The titled panel and the two buttons.
  OverlayPause();

  void tickContents(double time, double dt) override;
  // The game behind, the menu, this machine's pointer, the others' pointers.
  void renderContents() override;

  // The two buttons, children: null once a host's message has deleted the
  // overlay's children.
  MenuButton* resumeButton() const;
  MenuButton* quitButton() const;
  ObjectRef resumeLink;
  ObjectRef quitLink;

 private:
  void renderMenu();

  // Set while the overlay draws: a game behind that leads back to the
  // overlay is not drawn a second time.
  bool bDrawing = false;
};
