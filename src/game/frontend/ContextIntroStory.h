#pragma once
#include "game/frontend/ContextPassThrough.h"

// Stand-in for the opening story (issue 22 replaces it): finishes at once.
class ContextIntroStory : public ContextPassThrough {};
