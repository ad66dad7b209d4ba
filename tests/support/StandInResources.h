#pragma once
// Loads resources of the stand-in data by their names in the resource table,
// the way the loading screen does (registered under the application's root
// object), for tests that run the program without waiting for the loader.
// Names already registered are left alone. Needs a started GameHarness (or
// any running Global with its root object and the data archive open).
#include <initializer_list>
#include <string>

// Sprite sheets, sound samples, music streams and fonts of the table; a name
// the table does not hold fails the test.
void loadStandInResources(std::initializer_list<const char*> names);
// What the menu widgets need: the five fonts, "editbox", "button",
// "mouseClick" and "pop" (the dialogs' sound); then the text language is set to `language`.
void loadMenuResources(int language = 0);
