#pragma once
#include <string>

// The how-to-play page that the help screen's "Documentation" button opens
// ("readme.htm" in the data folder): the controls with their default keys,
// the kinds of game, the tips and where the game keeps its files, in English,
// from the game's own text table. Code page 1252, like the texts.
std::string readmePage();
