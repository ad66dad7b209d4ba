/*
 * Keeps an ordered chain of cubic segments and finds where a distance along it falls. addPoint
 * builds the chain from successive points: the first is held in pendingPosition and pendingTangent
 * until a second arrives, and each later segment starts at the previous segment's end. length is
 * the running sum of segment lengths. findSegment turns a distance into a segment and a local
 * parameter u, which evaluate passes to that segment's angleAt and pointAt. serialize sends each
 * shared endpoint once and, on reading, rebuilds the chain from those endpoints and keeps the
 * length it read.
 */
#include "game/core/BezierPath.h"

#include <cmath>

#include "engine/DebugLines.h"
#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "game/net/Packet.h"

namespace {
// Every segment after the first carries p1 and t1: four 16-bit floats.
constexpr int SEGMENT_BYTES = 8;
}  // namespace

void BezierPath::appendSegment(BezierSegment* s) {
  segments.append(s);
  length += s->length;
}

// Three cases. A held first point closes into the first segment. An empty path with nothing held
// holds this point. Otherwise the new segment starts from the last segment's p1 and t1, so
// neighbours share an endpoint and a tangent.
void BezierPath::addPoint(float x, float y, float z, float tx, float ty, float tz) {
  Vector3 point(x, y, z), tangent(tx, ty, tz);
  if (pendingPoint) {
    pendingPoint = 0;
    appendSegment(new BezierSegment(pendingPosition, pendingTangent, point, tangent));
  } else if (!hasSegments()) {
    pendingPoint = 1;
    pendingPosition = point;
    pendingTangent = tangent;
  } else {
    BezierSegment* last = lastSegment();
    appendSegment(new BezierSegment(last->p1, last->t1, point, tangent));
  }
}

// Example: with segment lengths 10 and 30 and d = 25, the sum after the first segment is 10, which
// does not exceed 25. After the second it is 40, so u = 1 - (40 - 25) / 30 = 0.5 on the second
// segment.
BezierSegment* BezierPath::findSegment(float d, float* u) const {
  if (!hasSegments()) return nullptr;
  if (wrap) {
    d = std::fmod(d, length);
  } else {
    if (d < 0.0f) d = 0.0f;
    if (d > length) d = length;
  }
  float acc = 0.0f;
  for (BasicLink* link = segments.firstChild; link; link = link->next) {
    BezierSegment* s = static_cast<BezierSegment*>(link);
    acc += s->length;
    if (acc > d) {
      *u = 1.0f - (acc - d) / s->length;
      return s;
    }
  }
  *u = 1.0f;
  return lastSegment();
}

Vector3 BezierPath::evaluate(float distance, float* heading) const {
  // findSegment returns null on an empty path, so this check comes before s is used.
  if (!hasSegments())
    ErrorManager::assertFailed("!segments.isEmpty()", "BezierPath::evaluate", "game\\BezierPath", 182);
  float u = 0.0f;
  BezierSegment* s = findSegment(distance, &u);
  if (heading) *heading = s->angleAt(u);
  return s->pointAt(u);
}

// Example: a fraction of 0.5 on a path of length 200 evaluates at distance 100.
Vector3 BezierPath::evaluateScaled(float fraction, float* heading) const {
  return evaluate(fraction * length, heading);
}

void BezierPath::clear() {
  // The path owns its segments as children, so this deletes them. pendingPosition keeps its old
  // value, but with pendingPoint at 0 addPoint ignores it.
  segments.deleteChildren();
  length = 0.0f;
  pendingPoint = 0;
}

void BezierPath::serialize(Packet& packet) {
  KezBase::serialize(packet);
  // wrap is a byte. It travels as a bool and comes back as 0 or 1.
  bool wraps = wrap != 0;
  packet.doBool(&wraps);
  wrap = wraps ? 1 : 0;
  packet.doFloat16(&length);
  int32_t count = segmentCount();
  // When writing, count comes from the list. When reading, doInt overwrites it with the sender's
  // count.
  packet.doInt(&count);
  if (packet.mode == Packet::WRITE) {
    for (BasicLink* link = segments.firstChild; link; link = link->next) {
      BezierSegment* s = static_cast<BezierSegment*>(link);
      // Only the first segment's start is sent, because each later start equals the previous end.
      // n segments cost 2 + 2n vectors of 4 bytes each.
      if (link == segments.firstChild) {
        packet.doVector2(&s->p0);
        packet.doVector2(&s->t0);
      }
      packet.doVector2(&s->p1);
      packet.doVector2(&s->t1);
    }
    return;
  }
  // The check runs before anything is replaced. A count n needs 8 + 8n bytes. Example: with 20
  // bytes remaining the bound is (20 - 8) / 8 = 1, so a count of 2 fails.
  if (packet.failed() || !(length >= 0.0f) || !std::isfinite(length) || count < 0 ||
      (count > 0 && count > (packet.remaining() - SEGMENT_BYTES) / SEGMENT_BYTES)) {
    packet.fail();
    return;
  }
  // The read path replaces whatever the path held, the held first point too.
  const float readLength = length;
  clear();
  Vector3 p0, t0;
  for (int32_t i = 0; i < count; ++i) {
    if (i == 0) {
      packet.doVector2(&p0);
      packet.doVector2(&t0);
    }
    Vector3 p1, t1;
    packet.doVector2(&p1);
    packet.doVector2(&t1);
    // A short read stops here, so the path keeps only the segments that were read whole.
    if (packet.failed()) break;
    // This appends directly rather than through appendSegment, so segment lengths are not summed
    // and the length stays the one sent.
    segments.append(new BezierSegment(p0, t0, p1, t1));
    p0 = p1;
    t0 = t1;
  }
  length = readLength;
}

void BezierPath::render() {
  for (BasicLink* link = segments.firstChild; link; link = link->next) static_cast<BezierSegment*>(link)->render();
  if (!hasSegments()) return;
  float heading = 0.0f;
  // Frame time in seconds times 64 gives the distance. Without a kez the marker sits at the start;
  // without wrap it stops at the end.
  Vector3 at = evaluate(float((kez ? kez->getFrameTime() : 0.0) * 64.0), &heading);
  DebugLines marker;
  marker.line(at, 0xFF004040, at + Vector3(std::cos(heading), std::sin(heading), 0.0f) * 64.0f, 0xFF00FFFF);
  marker.drawList();
}
