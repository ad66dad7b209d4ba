#pragma once

class Context;

// Gives the push buttons of a menu page their hotkeys; pages (and the
// confirmation box) call it at the end of their constructors. In the order
// they were appended, also inside opening panels, each push button gets the
// lower-cased first byte of its caption when that is an ASCII letter or digit
// and no earlier button took it. Web links get none (a stray key must not end
// the program). A page with a key row or a text field gets none at all, so
// typing never fires a button; in-game overlays do not call it.
void assignMenuHotkeys(Context* screen);
