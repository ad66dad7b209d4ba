#pragma once
#include <string>

#include "engine/Context.h"

class MenuButtonWebLink;

// The help page: the local documentation or the on-line help, each opened
// once the program has closed (either button ends the program), and Back.
// Made for one visit.
class ContextHelp : public Context {
 public:
  ContextHelp();

  // "./readme.htm" and the web server's "/qmx/onlinehelp.php".
  static const char* const DOCUMENTATION_PAGE;
  static std::string onlineHelpPage();

  MenuButtonWebLink* documentation = nullptr;  // a child
  MenuButtonWebLink* onlineHelp = nullptr;     // a child
};
