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
    if (m->next) m->parent->insertBefore(child, m->next);
    else m->parent->append(child);
  }
  moves.clear();
}
