#pragma once
#include "game/frontend/ContextPassThrough.h"

// Stand-in for the crash-report upload offered after a crash (issue 42 replaces it): finishes at once.
class ContextErrorReport : public ContextPassThrough {};
