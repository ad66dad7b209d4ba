// Placeholder records of the registered classes that are not built yet.
//
// Class ids are the positions of the registered names in byte order and travel
// on the wire, so the full set of names is registered from the first day, each
// with its parent. A class that is not built yet has a line here: its name and
// its parent's name, no factory (the registry creates nothing for it).
//
// RULE: whoever builds one of these classes registers it in its own .cpp file
// (KEZ_DECLARE_CLASS / KEZ_IMPLEMENT_CLASS, same name, same parent) and removes
// its line here in the same commit. A line left behind is a second record of
// the same name, which stops start-up ("!m->bBadClasses") and fails the
// registry tests. No other change to the set of names is allowed: the registry
// test pins the whole sorted list.
#include "engine/ClassInfo.h"

namespace {

// A record only: no class returns it; it stays here for good.
ClassInfo g_musicRecord("Music", "KezBase");

// Remote-call messages.
ClassInfo g_remoteCallClasses[] = {
    {"_7fc2a4fc", "RPC"},
    {"_87e6056d", "RPC"},
    {"_8a44d0ca", "RPC"},
    {"_8c0d17b0", "RPC"},
    {"_8e2a2667", "RPC"},
    {"_95df4d5c", "RPC"},
    {"_9ff89875", "RPC"},
    {"_b3f3f81f", "RPC"},
    {"_b4a92ef6", "RPC"},
    {"_b7b4c672", "RPC"},
    {"_bb71ba30", "RPC"},
    {"_cd0f90d5", "RPC"},
    {"_d7ffdddb", "RPC"},
    {"_e1d7b2a7", "RPC"},
    {"_e3aa5702", "RPC"},
    {"_e6fd6309", "RPC"},
    {"_ef2b03fd", "RPC"},
    {"_ef6ab887", "RPC"},
    {"_f4e3cd2e", "RPC"},
};

}  // namespace
