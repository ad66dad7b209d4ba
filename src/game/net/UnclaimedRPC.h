#pragma once
#include <cstddef>

#include "game/net/RPC.h"

// The remote-call message classes that no class of the game claims: each is
// registered under one of the keys below, with parent "RPC" and a factory,
// so that its class id names a message on every machine. Nothing in the game
// sends them and they carry no target and no arguments. A peer's message of
// such a class is read whole (there is nothing to read), runs nowhere (flag
// word 0) and is released; it is no error, and the packet goes on with its
// next command. A server refuses one from a client, as it refuses every call
// a client may not start.
//
// A message class that needs a key of its own takes the first of these and
// removes it here in the same commit (the weapons' key table hands them out);
// the set of registered names never changes, as the ids travel on the wire.
class UnclaimedRPC : public RPC {
 public:
  // In byte order.
  static constexpr const char* KEYS[] = {
      "_7fc2a4fc", "_87e6056d", "_8a44d0ca", "_8c0d17b0", "_8e2a2667", "_95df4d5c", "_9ff89875",
      "_b3f3f81f", "_b4a92ef6", "_b7b4c672", "_bb71ba30", "_cd0f90d5", "_d7ffdddb", "_e1d7b2a7",
      "_e3aa5702", "_e6fd6309", "_ef2b03fd", "_ef6ab887", "_f4e3cd2e",
  };
  static constexpr size_t COUNT = sizeof KEYS / sizeof KEYS[0];

  // The registered record of KEYS[i] (i < COUNT).
  static ClassInfo* record(size_t i);

  // An empty message of the class of `ownRecord`, which getClassInfo returns.
  explicit UnclaimedRPC(ClassInfo* ownRecord) : RPC(0), ownRecord(ownRecord) {}
  ClassInfo* getClassInfo() const override { return ownRecord; }

 private:
  ClassInfo* ownRecord;
};
