#include "engine/KezMethod.h"

#include <cstring>

std::string kezMethodName(const char* pretty) {
  std::string s(pretty);
  // The parameter list starts at the first '(' that is not part of a name.
  size_t paren = s.find('(');
  if (paren != std::string::npos) s.resize(paren);
  size_t space = s.rfind(' ');
  if (space != std::string::npos) s.erase(0, space + 1);
  while (!s.empty() && (s[0] == '*' || s[0] == '&')) s.erase(0, 1);
  return s;
}

const char* kezSourceName(const char* path) {
  const char* p = std::strstr(path, "src/");
  const char* last = nullptr;
  while (p) {
    last = p;
    p = std::strstr(p + 1, "src/");
  }
  return last ? last + 4 : path;
}
