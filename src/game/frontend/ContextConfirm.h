#pragma once
#include "engine/Context.h"

// Stand-in for the "Are you sure?" dialog (issue 22 replaces it): shows the
// question over the screen below; Escape closes it. Owned by the application
// object.
class ContextConfirm : public Context {
 public:
  void renderContents() override;
};
