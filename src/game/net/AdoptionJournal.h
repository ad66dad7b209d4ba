#pragma once
#include <vector>

class BasicLink;
class KezBase;

// Notes every move that a child list read from a peer makes while the journal
// is open (the object network reports each one before it happens), so that a
// copy refused half-way can put every moved object back exactly where it was:
// same parent, same place among its siblings. Journals nest; only the
// innermost one that is open takes the notes.
class AdoptionJournal {
 public:
  AdoptionJournal();
  ~AdoptionJournal();
  AdoptionJournal(const AdoptionJournal&) = delete;
  AdoptionJournal& operator=(const AdoptionJournal&) = delete;

  // The journal that takes notes now, or null.
  static AdoptionJournal* current();

  // Before `child` leaves its parent (if any) for a new one.
  void note(KezBase* child);
  // Every noted move undone, the last first; the journal is empty afterwards.
  void undo();
  int size() const { return int(moves.size()); }

 private:
  struct Move {
    KezBase* child;
    BasicLink* parent;  // where it was linked, or null
    BasicLink* next;    // the sibling it stood before there, or null
  };
  std::vector<Move> moves;
  AdoptionJournal* outer;
};
