#pragma once
#include <cstdint>

// Holds one of a role's execution flags (bExecutesOnServer or
// bExecutesOnClient) at a value for a scope and puts the old value back
// however the scope is left. One-sided work runs in such a scope: a client
// block clears "executes on server", a server block clears "executes on
// client", so the remote calls it makes are sent and an early return never
// leaves the flag cleared.
class RoleFlagScope {
 public:
  RoleFlagScope(uint8_t& flag, uint8_t value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~RoleFlagScope() { flag_ = saved_; }
  RoleFlagScope(const RoleFlagScope&) = delete;
  RoleFlagScope& operator=(const RoleFlagScope&) = delete;

 private:
  uint8_t& flag_;
  uint8_t saved_;
};
