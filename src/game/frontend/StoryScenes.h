#pragma once
#include <string>
#include <vector>

class Context;

// The story scenes by class name, for the input script's `scene` command: a
// new scene of that name made with its arguments (words of the script line),
// or null with the reason in `problem` for a name the table does not hold or
// arguments that do not fit. Each scene class joins the table when it is
// built. The game installs this as the script's scene maker at start.
Context* makeStoryScene(const std::string& name, const std::vector<std::string>& args, std::string& problem);

// True when everything the story scenes show and play is loaded (the loading
// screen loads it all); games run without the loader (tests, tools) get no
// scenes, which leaves their story breaks empty.
bool storyResourcesLoaded();
