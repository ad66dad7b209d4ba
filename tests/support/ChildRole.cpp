#include "support/ChildRole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

std::map<std::string, ChildRole::Body>& childRoles() {
  static std::map<std::string, ChildRole::Body> all;
  return all;
}

// Plays the role that the environment names, once every role has been made
// and before any test runs, and ends the run with its status. The run was
// started with a filter that matches no test, so a run that somehow misses
// its role ends without running any.
class RolePlayer : public ::testing::EmptyTestEventListener {
 public:
  void OnTestProgramStart(const ::testing::UnitTest&) override {
    const char* named = std::getenv(ChildRole::NAME_VARIABLE);
    if (!named) return;
    const std::string name = named;
    ChildRole::Words words;
    for (size_t i = 0;; ++i) {
      const std::string variable = ChildRole::wordVariable(i);
      const char* word = std::getenv(variable.c_str());
      if (!word) break;
      words.emplace_back(word);
      ::unsetenv(variable.c_str());
    }
    // What this child starts in turn plays no role unless it is given one.
    ::unsetenv(ChildRole::NAME_VARIABLE);
    const auto role = childRoles().find(name);
    if (role == childRoles().end()) {
      std::fprintf(stderr, "The test binary has no child role named \"%s\".\n", name.c_str());
      std::exit(127);
    }
    std::fflush(stdout);
    std::exit(role->second(words));
  }
};

const bool rolePlayerListens = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new RolePlayer);
  return true;
}();

}  // namespace

ChildRole::ChildRole(std::string name, Body body) : name_(std::move(name)) {
  const bool added = childRoles().emplace(name_, std::move(body)).second;
  if (!added) {
    std::fprintf(stderr, "Two child roles are named \"%s\".\n", name_.c_str());
    std::abort();
  }
}

std::string ChildRole::wordVariable(size_t index) { return std::string(NAME_VARIABLE) + "_WORD" + std::to_string(index); }

bool ChildRole::playingOne() { return std::getenv(NAME_VARIABLE) != nullptr; }
