/*
 * Turns a flat process snapshot into a tree under a root whose id is -1, and prints that tree as
 * indented lines. buildTree keeps a process whose parent has not been seen yet directly under the
 * root, and moves it under its parent when that record arrives. It places each new node with find,
 * which walks depth first. dumpTo recurses the same way, widening the prefix at each level, and
 * dump sends its lines to the engine log.
 */
#include "engine/KezProcessEntry.h"

#include "engine/Kez.h"

KezProcessEntry* KezProcessEntry::find(int64_t processId) {
  if (record.processId == processId) return this;
  for (KezProcessEntry* child = firstEntry(); child; child = child->nextEntry())
    if (KezProcessEntry* hit = child->find(processId)) return hit;
  return nullptr;
}

std::unique_ptr<KezProcessEntry> KezProcessEntry::buildTree(const std::vector<SystemInfo::ProcessRecord>& snapshot) {
  auto root = std::make_unique<KezProcessEntry>();
  root->record.processId = -1;
  root->record.parentProcessId = 0;
  for (const SystemInfo::ProcessRecord& r : snapshot) {
    KezProcessEntry* node = new KezProcessEntry(r);
    // Adopt the orphans that were waiting for this process.
    for (KezProcessEntry* child = root->firstEntry(); child;) {
      // The next sibling is read before remove unlinks the child, so the walk can go on past it.
      KezProcessEntry* following = child->nextEntry();
      if (child->record.parentProcessId == r.processId) node->append(root->remove(child));
      child = following;
    }
    KezProcessEntry* parent = nullptr;
    // Only the root's subtrees are searched, so the root's own -1 never matches a parent id. A
    // parent id of -1 skips the search and goes straight to the root. For the snapshot pid 5
    // (parent 7) then pid 7 (parent 1), pid 5 is first put under the root, then adopted by pid 7,
    // and pid 7 itself stays under the root.
    if (r.parentProcessId != -1) {
      for (KezProcessEntry* child = root->firstEntry(); child && !parent; child = child->nextEntry())
        parent = child->find(r.parentProcessId);
    }
    (parent ? parent : root.get())->append(node);
  }
  return root;
}

void KezProcessEntry::dumpTo(const std::string& prefix, const std::function<void(const std::string&)>& out) const {
  out(Kez::format("%s%s %s", prefix.c_str(), "|_", record.exeFile.c_str()));
  // The bar continues below this node while more of its siblings follow.
  std::string childPrefix = prefix + (next ? "| " : "  ");
  for (KezProcessEntry* child = firstEntry(); child; child = child->nextEntry()) child->dumpTo(childPrefix, out);
}

void KezProcessEntry::dump(const std::string& prefix) {
  dumpTo(prefix, [](const std::string& line) { KEZ_LOG("%s", line.c_str()); });
}
