#pragma once
#include "engine/Context.h"

// A start-up screen with nothing to show yet: it finishes in its first tick and
// the screen stack deletes it when it leaves. The base of the error report's
// stand-in until that screen is built.
class ContextPassThrough : public Context {
 public:
  ContextPassThrough() { bDeleteWhenFinished = 1; }
  void tickContents(double, double) override { bFinished = 1; }
};
