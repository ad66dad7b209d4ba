#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/KezBase.h"
#include "platform/SystemInfo.h"

// One node of the process tree in the machine report: one process record, with
// its child processes as its children in the object tree, in snapshot order.
class KezProcessEntry : public KezBase {
 public:
  KezProcessEntry() = default;
  explicit KezProcessEntry(const SystemInfo::ProcessRecord& record) : record(record) {}

  // Builds the tree of a snapshot under a root with process id -1. A process
  // whose parent comes later in the snapshot is moved under that parent when
  // the parent arrives; one whose parent is gone hangs under the root.
  static std::unique_ptr<KezProcessEntry> buildTree(const std::vector<SystemInfo::ProcessRecord>& snapshot);

  // Depth first, this node first, then each child's subtree in order.
  KezProcessEntry* find(int64_t processId);

  // Writes "%s%s %s" of the prefix, "|_" and the file name for this node, then
  // the children with the prefix extended by "| " when this node has a next
  // sibling, or by two blanks when it is the last child. `dump` logs the lines;
  // `dumpTo` hands them to `out`.
  void dump(const std::string& prefix);
  void dumpTo(const std::string& prefix, const std::function<void(const std::string&)>& out) const;

  KezProcessEntry* firstEntry() const { return static_cast<KezProcessEntry*>(firstChild); }
  KezProcessEntry* nextEntry() const { return static_cast<KezProcessEntry*>(next); }

  SystemInfo::ProcessRecord record;
};
