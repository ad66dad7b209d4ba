#pragma once

class Context;

// The six option pages, built once by the start-up in the order Gameplay,
// Graphics, Player 2 Controls, Controls, Sound, Options and kept in the
// application object for the whole run. Each is a plain screen over the menu
// backdrop: a title, widgets bound to the fields of the configuration record
// (changed in place), and a Back button. They are laid out in view units (the
// view is the same 800 x 600 at every display mode), once.
void buildOptionPages();
