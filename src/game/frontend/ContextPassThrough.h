#pragma once
#include "engine/Context.h"

// A start-up screen with nothing to show yet: it finishes in its first tick and
// the screen stack deletes it when it leaves. The base of the stand-ins of the
// error-report, logo and story screens until the front-end screens replace them.
class ContextPassThrough : public Context {
 public:
  ContextPassThrough() { bDeleteWhenFinished = 1; }
  void tickContents(double, double) override { bFinished = 1; }
};
