/*
 * Keeps one peer's reliability state. newIncoming files payloads by sequence in inQarrived,
 * collectContiguous moves each next expected one to inQcontiguous, and assembleMessages joins them
 * into messages for the host's inQready. getResendRequest names the gaps, one per call. Sent
 * datagrams wait in outQunacked until processAcks sees ackedByPeer reach them.
 */
#include "game/net/Node.h"

#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "game/net/NetClock.h"
#include "game/net/NetConnection.h"
#include "game/net/NetHost.h"
#include "game/net/Packet.h"

namespace {
void countOutOfOrder(NetHost* host) {
  if (host && host->connection) host->connection->currentStats()->outOfOrder += 1;
}
}  // namespace

void Node::release(Packet* p) {
  if (host) host->pool.give(p);
  else delete p;
}

void Node::releaseAll(std::deque<Packet*>& q) {
  for (Packet* p : q) release(p);
  q.clear();
}

Node::Node(NetHost* owner) : host(owner) {
  do {
    nodeUID = 0;
    for (int i = 0; i < 32; ++i) nodeUID = (nodeUID << 1) | uint32_t(kezRand() & 1);
  } while (nodeUID == 0xFEFDFCFBu);
  lastHeard = NetClock::now();
}

Node::~Node() {
  releaseAll(inQarrived);
  releaseAll(inQcontiguous);
  releaseAll(outQunacked);
}

bool Node::newIncoming(Packet* p) {
  KEZ_ASSERT(p->sequence>sequenceIn);
  insertBySequence(inQarrived, p);
  return updateIncoming();
}

void Node::insertBySequence(std::deque<Packet*>& queue, Packet* p) {
  // Scans from the back. A duplicate sequence is released rather than filed. Any insert that is
  // not at the tail counts as out of order: with 3, 5, 7 queued, 6 stops at 5 and lands before 7,
  // so it is counted.
  for (size_t i = queue.size(); i-- > 0;) {
    if (queue[i]->sequence == p->sequence) {
      release(p);
      return;
    }
    if (queue[i]->sequence < p->sequence) {
      if (i + 1 != queue.size()) countOutOfOrder(host);
      queue.insert(queue.begin() + long(i) + 1, p);
      return;
    }
  }
  if (!queue.empty()) countOutOfOrder(host);
  queue.push_front(p);
}

bool Node::updateIncoming() {
  collectContiguous();
  return assembleMessages();
}

void Node::collectContiguous() {
  while (!inQarrived.empty() && inQarrived.front()->sequence == sequenceIn + 1) {
    inQcontiguous.push_back(inQarrived.front());
    inQarrived.pop_front();
    ++sequenceIn;
    lastHeard = NetClock::now();
  }
}

bool Node::assembleMessages() {
  // Each pass measures the leading run up to the first packet without moreFollows. The limits
  // apply to an incomplete run too, so an endless message is refused early. A one-datagram message
  // is passed on as it is, and longer ones are copied into one pool packet.
  for (;;) {
    long long total = 0;
    size_t count = 0;
    bool complete = false;
    for (Packet* p : inQcontiguous) {
      total += p->size();
      ++count;
      if (!p->moreFollows) {
        complete = true;
        break;
      }
    }
    if (total > MAX_MESSAGE_SIZE || count > size_t(MAX_MESSAGE_DATAGRAMS)) return false;
    if (!complete) return true;
    Packet* message;
    if (count == 1) {
      message = inQcontiguous.front();
      inQcontiguous.pop_front();
    } else {
      message = host->pool.take(int(total));
      for (size_t i = 0; i < count; ++i) {
        Packet* part = inQcontiguous.front();
        inQcontiguous.pop_front();
        part->appendTo(message);
        release(part);
      }
      message->rewind();
      message->mode = Packet::READ;
      message->length = int(total);
    }
    host->inQready.push_back(message);
  }
}

// Returns the first gap above the last one asked for, and wraps to the lowest gap when none is
// left. With sequenceIn 2 and arrivals 5 and 8, successive calls give 3, 4, 6, 7, then 3 again.
int Node::getResendRequest() {
  int lowestGap = 0;
  int expected = sequenceIn + 1;
  for (Packet* p : inQarrived) {
    for (int gap = expected; gap < p->sequence; ++gap) {
      if (lowestGap == 0) lowestGap = gap;
      if (gap > lastResendRequested) {
        lastResendRequested = gap;
        return gap;
      }
    }
    expected = p->sequence + 1;
  }
  lastResendRequested = lowestGap;
  return lowestGap;
}

Packet* Node::findUnacked(int sequence) const {
  for (Packet* p : outQunacked)
    if (p->sequence == sequence) return p;
  return nullptr;
}

void Node::processAcks() {
  if (outQunacked.empty() || outQunacked.front()->sequence > ackedByPeer) return;
  double now = NetClock::now();
  double smallest = 1000000.0;
  while (!outQunacked.empty() && outQunacked.front()->sequence <= ackedByPeer) {
    Packet* p = outQunacked.front();
    outQunacked.pop_front();
    double sample = now - p->time;
    if (sample < smallest) smallest = sample;
    release(p);
  }
  // With ping 0.25 and a smallest sample of 0.05, the ping becomes 0.23.
  if (smallest < 1000000.0) ping = 0.9 * ping + 0.1 * smallest;
}
