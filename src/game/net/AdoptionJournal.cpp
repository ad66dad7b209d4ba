#include "game/net/AdoptionJournal.h"

#include "engine/KezBase.h"

namespace {
AdoptionJournal* openJournal = nullptr;
}

AdoptionJournal::AdoptionJournal() : outer(openJournal) { openJournal = this; }

AdoptionJournal::~AdoptionJournal() { openJournal = outer; }

AdoptionJournal* AdoptionJournal::current() { return openJournal; }

void AdoptionJournal::note(KezBase* child) { moves.push_back({child, child->parent, child->next}); }

void AdoptionJournal::undo() {
  // Undone in reverse, each move finds the tree as it was right after it:
  // its old next sibling is still where it was.
  for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
    KezBase* child = m->child;
    if (child->parent) child->parent->remove(child);
    if (!m->parent) continue;
    // A sibling that has left the list since (a move made outside the
    // journal, by code reading a peer's state) leaves nothing to stand
    // before: the child goes last.
    if (m->next && m->next->parent == m->parent) m->parent->insertBefore(child, m->next);
    else m->parent->append(child);
  }
  moves.clear();
}
