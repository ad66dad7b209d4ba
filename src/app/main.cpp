/*
 * Runs one application object and returns its result as the exit code.
 */
#include "app/CkezDX8frameworkApp.h"

int main(int argc, char** argv) {
  CkezDX8frameworkApp app;
  return app.run(argc, argv);
}
