#include "game/core/Global.h"
#include "language/Language.h"

// The lower layers reach what the services record holds through hooks of
// their own, installed here before main() runs.
namespace {
const bool installed = [] {
  Language::source = []() -> const Language* { return global ? global->language : nullptr; };
  return true;
}();
}  // namespace
