#pragma once
// A part that a child process of a test plays: a function of the test binary
// that a fresh run of the binary (FreshChild) runs instead of any test, with
// the words its parent gave it. The child is not a fork of the test: a fork
// copies only the calling thread, and a lock that another thread held at that
// moment (the memory allocator's, say) would stay taken in the child for ever.
//
//   const ChildRole writer("WriterTest.writer", [](const ChildRole::Words& words) {
//     return writeSomething(words.at(0)) ? 0 : 1;
//   });
//   ...
//   FreshChild child(writer, {path});
//
// Roles are made at namespace scope, so that every run of the binary knows
// them all; each has a name of its own. The child runs in its parent's
// current folder and environment (the parent's test folder among them) and
// ends through exit() with the status the function returned, so the leak
// checker sees whatever it left.
#include <functional>
#include <string>
#include <vector>

class ChildRole {
 public:
  using Words = std::vector<std::string>;
  using Body = std::function<int(const Words& words)>;

  ChildRole(std::string name, Body body);
  ChildRole(const ChildRole&) = delete;
  ChildRole& operator=(const ChildRole&) = delete;

  const std::string& name() const { return name_; }

  // The environment that tells a fresh run of the binary which role to play
  // (FreshChild sets it): the name, and each word in a variable of its own.
  static constexpr const char* NAME_VARIABLE = "QMX_TEST_ROLE";
  static std::string wordVariable(size_t index);
  // True in a run of the binary that was started to play a role.
  static bool playingOne();

 private:
  std::string name_;
};
