#pragma once

class Context;
class KezBase;

// The one rule for push-button hotkeys. Pages (and the confirmation box) call
// assignMenuHotkeys at the end of their constructors; in-game overlays do not.
//
// A button's hotkey is the first character of its caption in the current
// language, upper-cased on pages, so a bare letter typed for something else
// never fires a button (the player holds Shift for it), and lower-cased on the
// confirmation box, whose "Yes" and "No" answer to plain Y and N. Only ASCII
// letters and digits count: captions that start with a glyph (Back, Cancel)
// or an accented letter get none. Web links get none (a stray key must not end
// the program). Two buttons never share a key: the page's forward button (its
// caption ends with the forward glyph) picks first, so "Next" keeps N beside a
// "Network Wizard...", then the others in the order they were appended, also
// inside opening panels; a later button whose key is taken gets none.
enum class HotkeyCase { UPPER, LOWER };
void assignMenuHotkeys(Context* screen, HotkeyCase letterCase = HotkeyCase::UPPER);

// True while a widget that takes typed letters (a key row, a text field, the
// country chooser) on the same screen as `widget` has the pointer; the page's
// buttons then leave their hotkeys alone, so typing never fires them.
bool menuLettersTaken(KezBase* widget);
