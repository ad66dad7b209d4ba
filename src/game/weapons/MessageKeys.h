#pragma once

#include "game/net/UnclaimedRPC.h"

// The registered names of the remote-call messages of the weapons and their
// projectiles that have no key of their own elsewhere.
//
// Class ids are the positions of all registered names in byte order, and they
// travel on the wire, so every message class needs one fixed name on every
// machine. The registry holds a set of spare keys that no class claims; the
// messages below take the first of them in byte order, one each, in the order
// of their classes. This header is the one place that hands them out: a class
// registers its messages under these names. The keys still spare are
// registered as empty messages that do nothing (UnclaimedRPC); a message class
// that takes one adds its name here and removes the key from UnclaimedRPC's
// list in the same commit, so that each name keeps exactly one record.
//
// A class without a message of its own sends the launch or hitAt message of
// the nearest class up its chain that has one.
namespace MessageKeys {

// Bullet: hit(shape), hitAt(shape, x, y, z).
inline constexpr char BULLET_HIT[] = "_04367e7e";
inline constexpr char BULLET_HIT_AT[] = "_0df6042c";

// BulletArc: launch, setActive, setTarget, hitAt.
inline constexpr char BULLET_ARC_LAUNCH[] = "_16933d27";
inline constexpr char BULLET_ARC_SET_ACTIVE[] = "_199bf191";
inline constexpr char BULLET_ARC_SET_TARGET[] = "_22168979";
inline constexpr char BULLET_ARC_HIT_AT[] = "_27aedea3";

// BulletDefault (and BulletDefault1): launch, hitAt.
inline constexpr char BULLET_DEFAULT_LAUNCH[] = "_2c7607a4";
inline constexpr char BULLET_DEFAULT_HIT_AT[] = "_5a35049a";

// BulletFork (and BulletFork1): launch; its hits use Bullet's hitAt.
inline constexpr char BULLET_FORK_LAUNCH[] = "_5b24b564";

// BulletNeutron (and its tiers): launch, hitAt.
inline constexpr char BULLET_NEUTRON_LAUNCH[] = "_63a774fe";
inline constexpr char BULLET_NEUTRON_HIT_AT[] = "_65eeba5a";

// BulletLaser (and its tiers): launch, showPulse.
inline constexpr char BULLET_LASER_LAUNCH[] = "_6843e2fb";
inline constexpr char BULLET_LASER_SHOW_PULSE[] = "_6a990b9c";

// BulletGatlingBase (and the gatling tiers): launch, setCutDistance.
inline constexpr char BULLET_GATLING_BASE_LAUNCH[] = "_6bef305a";
inline constexpr char BULLET_GATLING_BASE_SET_CUT_DISTANCE[] = "_6c3e31e1";

// BulletThickLaser: hitAt.
inline constexpr char BULLET_THICK_LASER_HIT_AT[] = "_6cbf85b9";

// BulletTaperBeam (and its three colours): launch.
inline constexpr char BULLET_TAPER_BEAM_LAUNCH[] = "_6dad8e9e";

// BulletZigZag: launch.
inline constexpr char BULLET_ZIG_ZAG_LAUNCH[] = "_6f435cde";

// BulletPurpleBolt: launch.
inline constexpr char BULLET_PURPLE_BOLT_LAUNCH[] = "_745879ee";

// The spare keys still unclaimed, in byte order; the next message class
// without a key takes the first of them.
inline constexpr const auto& SPARE_KEYS = UnclaimedRPC::KEYS;

}  // namespace MessageKeys
