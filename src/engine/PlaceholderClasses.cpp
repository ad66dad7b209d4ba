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

}  // namespace
