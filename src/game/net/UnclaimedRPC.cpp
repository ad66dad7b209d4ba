#include "game/net/UnclaimedRPC.h"

#include <utility>

namespace {

// A factory takes no argument, so each key's factory carries its index in
// its type.
template <size_t I>
RuntimeObject* makeUnclaimed() {
  return new UnclaimedRPC(UnclaimedRPC::record(I));
}

template <size_t... I>
struct UnclaimedRecords {
  explicit UnclaimedRecords(std::index_sequence<I...>)
      : at{{UnclaimedRPC::KEYS[I], &RPC::classInfo, &makeUnclaimed<I>}...} {}
  ClassInfo at[sizeof...(I)];
};

UnclaimedRecords g_records{std::make_index_sequence<UnclaimedRPC::COUNT>{}};

}  // namespace

ClassInfo* UnclaimedRPC::record(size_t i) { return &g_records.at[i]; }
