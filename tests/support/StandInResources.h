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
// The glyphs of a language whose characters do not fit in a byte (its glyph
// set, "Japanese" or "Korean"), read from that set's archive beside the test
// data and added to the loaded fonts from symbol 256 on, as the loading screen
// of that language's edition adds them. An empty set adds nothing; a later set
// takes the place of an earlier one.
void loadGlyphPages(const std::string& glyphSet);
// The text language set to `language`, with the glyphs of its glyph set
// loaded as its edition's loading screen loads them (loadGlyphPages).
void useLanguage(int language);
// What the menu widgets need: the five fonts, "editbox", "button",
// "mouseClick" and "pop" (the dialogs' sound); then the text language is set to `language`.
void loadMenuResources(int language = 0);
