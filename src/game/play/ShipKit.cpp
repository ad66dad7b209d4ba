#include "game/play/ShipKit.h"

// Constant-initialised, so it is null before any start-up code runs and the
// weapons' setting of it cannot be undone by this file's own start-up.
constinit ShipKit* ShipKit::installed = nullptr;
