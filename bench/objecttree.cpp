// Ticking and drawing a tree of 100,000 engine objects, beside the same virtual
// tick and render calls made from a plain std::vector of 100,000 objects.
// Reported as time per node ("per_node" counter, seconds per node).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/KezBase.h"

namespace {

constexpr int kGroups = 100;
constexpr int kPerGroup = 999;  // with the groups and the root: 100,000 nodes
constexpr int kNodes = 1 + kGroups * (1 + kPerGroup);

// Null drawing: each node only counts its calls.
struct BenchNode : KezBase {
  void tick(double time, double dt) override {
    ++ticks;
    KezBase::tick(time, dt);
  }
  void render() override {
    ++renders;
    KezBase::render();
  }
  static inline uint64_t ticks = 0;
  static inline uint64_t renders = 0;
};

std::unique_ptr<BenchNode> buildTree() {
  auto root = std::make_unique<BenchNode>();
  for (int g = 0; g < kGroups; ++g) {
    auto* group = new BenchNode();
    root->addChild(group);
    for (int i = 0; i < kPerGroup; ++i) group->addChild(new BenchNode());
  }
  return root;
}

void perNode(benchmark::State& state) {
  state.counters["per_node"] =
      benchmark::Counter(double(kNodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Tree_TickAndRender(benchmark::State& state) {
  auto root = buildTree();
  double t = 0.0;
  for (auto _ : state) {
    root->tick(t, 0.015);
    root->render();
    t += 0.015;
  }
  benchmark::DoNotOptimize(BenchNode::ticks);
  perNode(state);
}

void BM_Vector_TickAndRender(benchmark::State& state) {
  // The same objects, unlinked, each ticked and drawn from the array.
  std::vector<KezBase*> nodes;
  nodes.reserve(kNodes);
  for (int i = 0; i < kNodes; ++i) nodes.push_back(new BenchNode());
  double t = 0.0;
  for (auto _ : state) {
    for (KezBase* n : nodes) n->tick(t, 0.015);
    for (KezBase* n : nodes) n->render();
    t += 0.015;
  }
  benchmark::DoNotOptimize(BenchNode::renders);
  perNode(state);
  for (KezBase* n : nodes) delete n;
}

void BM_Tree_BuildAndDestroy(benchmark::State& state) {
  for (auto _ : state) {
    auto root = buildTree();
    root.reset();
  }
  perNode(state);
}

}  // namespace

BENCHMARK(BM_Tree_TickAndRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vector_TickAndRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tree_BuildAndDestroy)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
