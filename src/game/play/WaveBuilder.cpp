/*
 * Returns the installed wave builder, and stops with an error when none is set.
 */
#include "game/play/WaveBuilder.h"

#include "engine/ErrorManager.h"

WaveBuilder& WaveBuilder::get() {
  if (!installed) KEZ_ERROR("No wave scripts are installed.");
  return *installed;
}
