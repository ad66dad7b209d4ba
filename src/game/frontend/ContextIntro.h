#pragma once
#include "game/frontend/ContextPassThrough.h"

// Stand-in for the maker's logo (issue 22 replaces it): finishes at once.
class ContextIntro : public ContextPassThrough {};
