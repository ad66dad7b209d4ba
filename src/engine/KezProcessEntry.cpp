#include "engine/KezProcessEntry.h"

#include "engine/Kez.h"

void KezProcessEntry::append(std::unique_ptr<KezProcessEntry> child) {
  child->parent = this;
  children.push_back(std::move(child));
}

KezProcessEntry* KezProcessEntry::find(int64_t processId) {
  if (record.processId == processId) return this;
  for (auto& child : children)
    if (KezProcessEntry* hit = child->find(processId)) return hit;
  return nullptr;
}

std::unique_ptr<KezProcessEntry> KezProcessEntry::buildTree(const std::vector<SystemInfo::ProcessRecord>& snapshot) {
  auto root = std::make_unique<KezProcessEntry>();
  root->record.processId = -1;
  root->record.parentProcessId = 0;
  for (const SystemInfo::ProcessRecord& r : snapshot) {
    auto node = std::make_unique<KezProcessEntry>(r);
    // Adopt the orphans that were waiting for this process.
    std::vector<std::unique_ptr<KezProcessEntry>> stay;
    for (auto& child : root->children) {
      if (child->record.parentProcessId == r.processId)
        node->append(std::move(child));
      else
        stay.push_back(std::move(child));
    }
    root->children = std::move(stay);
    KezProcessEntry* parent = nullptr;
    if (r.parentProcessId != -1) {
      for (auto& child : root->children)
        if ((parent = child->find(r.parentProcessId))) break;
    }
    (parent ? parent : root.get())->append(std::move(node));
  }
  return root;
}

bool KezProcessEntry::hasNextSibling() const { return parent && parent->children.back().get() != this; }

void KezProcessEntry::dumpTo(const std::string& prefix, const std::function<void(const std::string&)>& out) const {
  out(Kez::format("%s%s %s", prefix.c_str(), "|_", record.exeFile.c_str()));
  // The bar continues below this node while more of its siblings follow.
  std::string childPrefix = prefix + (hasNextSibling() ? "| " : "  ");
  for (const auto& child : children) child->dumpTo(childPrefix, out);
}

void KezProcessEntry::dump(const std::string& prefix) {
  dumpTo(prefix, [](const std::string& line) { KEZ_LOG("%s", line.c_str()); });
}
