#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/InputScriptScene.h"

class Context;
class SoundChannel;

// A script of keys, pointer moves and clicks that the program plays into its
// own input, so that screens can be driven from outside (end-to-end tests,
// demonstrations) exactly as a player would drive them. Keys and mouse buttons
// travel as window events through the same queue as real ones; the pointer is
// placed through the input part's own poll.
//
// One command a line; blank lines and lines whose first non-blank character
// is '#' are skipped:
//   wait [S] TEXT   until a log line containing TEXT is written after the line
//                   the previous wait matched (the first wait searches the
//                   whole log); with a whole number S, gives up after S seconds
//   frames N        lets N frames pass
//   key C           key C down in this frame, up in the next (C: a keyboard
//                   code 1-255 or its English key name, e.g. RETURN, F9)
//   down C / up C   key C down / up
//   pointer X Y     the pointer stands at X, Y (view units, origin at the
//                   centre, y up)
//   click [B]       mouse button B (0-3, default 0) down in this frame, up in
//                   the next
//   type TEXT       the text typed on the keyboard layout in use (the US
//                   layout without a display), each character by the key
//                   that types it, with Shift where that key needs it; one
//                   character every two frames (down, then up)
//   scene NAME [ARG...]
//                   pushes a new story scene of that class name (with its
//                   arguments) over the screens, entered as the story stack
//                   enters its scenes; logs "Input script: scene NAME
//                   started." and, once it has left the stack, "...ended at
//                   T." with the scene's own time at its last tick. A name
//                   or arguments the program has no scene for end the script
//                   as a line not understood.
//   at SECONDS      until the last scene's own time reaches SECONDS (or it
//                   ended); no frame when it already has
//   sounds          from here on, logs each sound playback that starts, with
//                   its time (the last scene's own time; 0 before any) and
//                   its pitch (frequency / the sound's own)
// Every other command takes one frame. A line that is not understood, or a
// wait that gives up, ends the script when it is reached.
class InputScript {
 public:
  // Makes the story scene `name` with its arguments; null, with the reason in
  // `problem`, when there is none of that name or the arguments do not fit.
  // Installed by the game (the engine knows no scene).
  using SceneMaker = Context* (*)(const std::string& name, const std::vector<std::string>& args,
                                  std::string& problem);
  static SceneMaker sceneMaker;

  enum class State { Playing, Finished, TimedOut, NotUnderstood };

  // Parses a whole script; never fails (see the class comment).
  explicit InputScript(const std::string& text);
  // Stops logging sounds.
  ~InputScript();
  InputScript(const InputScript&) = delete;
  InputScript& operator=(const InputScript&) = delete;
  // The script in a file; null, with a log line, when it cannot be read.
  static std::unique_ptr<InputScript> fromFile(const std::string& path);

  // Commands in the script, unreadable lines included.
  int commandCount() const { return int(commands.size()); }
  State state() const { return playState; }
  bool playing() const { return playState == State::Playing; }

  // Plays one frame of the script: called once per frame before the window's
  // events are drained. The first call logs the command count; the call
  // after the last command logs that the script finished.
  void step();

  // ---- the ways in, shared with the in-process test harness ----
  // The window event of keyboard code `code` going down or up; false for a
  // code that no key of the keyboard has.
  static bool keyEvent(int code, bool down, SDL_Event& event);
  // The window event of mouse button `button` (0-3) going down or up, at the
  // pointer's place in the window.
  static SDL_Event mouseButtonEvent(int button, bool down);
  // Places the pointer at (x, y) in view units, origin at the view's centre,
  // y up: it stands there from the next poll on.
  static void placePointer(float x, float y);

 private:
  enum class Kind { Unreadable, Wait, Frames, Key, Down, Up, Pointer, Click, Type, Scene, At, Sounds };
  struct Keystroke {
    int code;
    bool shift;
  };
  struct Command {
    Kind kind = Kind::Unreadable;
    int line = 0;
    int number = 0;            // wait: seconds (-1 none); frames: count; keys: code; click: button
    float x = 0.0f, y = 0.0f;  // pointer
    std::string text;          // wait; scene: the name
    std::vector<Keystroke> keystrokes;  // type
    std::vector<std::string> args;      // scene
  };

  static Command parseLine(const std::string& line, int lineNumber);
  static void push(SDL_Event event);
  static void pushKey(int code, bool down);
  bool runCommand(const Command& c);
  // True once a whole log line after `logOffset` holds `text`.
  bool logHasLineAfterMatch(const std::string& text);
  bool startScene(const Command& c);
  void logSound(const SoundChannel& channel) const;

  std::vector<Command> commands;
  State playState = State::Playing;
  bool started = false;
  size_t next = 0;
  // Progress inside the current command: frames passed, or the wait's start.
  int phase = 0;
  double waitStart = -1.0;
  // Keys and buttons to release in the next frame: (code or -1 - button).
  std::vector<int> releases;
  // Where the next look into the log starts: after the line the previous
  // wait matched, or after the lines the current wait has already seen.
  uint64_t logOffset = 0;
  // The scene the last `scene` command started.
  std::shared_ptr<InputScriptScene::Run> scene;
  bool loggingSounds = false;
};
