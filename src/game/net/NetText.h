#pragma once
#include <string>

// A text of the built-in table in the current language (English until a
// language is chosen or when the application object has no table).
std::string netText(int id);
