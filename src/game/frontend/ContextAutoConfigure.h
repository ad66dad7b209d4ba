#pragma once
#include "game/frontend/ContextPassThrough.h"

// Stand-in for the graphics self-test (issue 29 replaces it): finishes at once.
class ContextAutoConfigure : public ContextPassThrough {};
