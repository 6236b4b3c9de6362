// The formula cycle check over plain nodes: chains far deeper than the
// call stack, branches that meet again, and which use is named.
#include "data/FormulaCycle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A column: no formula when `formula` is false, else the columns it reads.
struct Node {
  bool formula = true;
  std::vector<const Node*> reads;
};

const Node* Cycle(const Node* item, const std::vector<const Node*>& uses) {
  return FindFormulaCycle(item, uses, [](const Node* node, auto visit) {
    if (!node->formula) return;
    for (const Node* source : node->reads) visit(source);
  });
}

// Column k reads column k + 1; the last one is plain data.
std::vector<Node> Chain(int length) {
  std::vector<Node> nodes(length);
  for (int k = 0; k + 1 < length; ++k) nodes[k].reads = {&nodes[k + 1]};
  nodes.back().formula = false;
  return nodes;
}

// A saved document may hold a chain of formula columns of any length: the
// walk from its head to its far end must not need a frame per column.
TEST(FormulaCycle, ChainOfAHundredThousandColumns) {
  std::vector<Node> nodes = Chain(100000);
  // The data column at the end reading the head would close the circle.
  EXPECT_EQ(Cycle(&nodes.back(), {&nodes.front()}), &nodes.front());
  // A new column reading the head closes nothing.
  Node fresh;
  EXPECT_EQ(Cycle(&fresh, {&nodes.front()}), nullptr);
  // The first use that leads back is named, not a later one.
  EXPECT_EQ(Cycle(&nodes[50000], {&nodes[60000], &nodes[10], &nodes[20]}), &nodes[10]);
}

// Branches that meet again are walked once: a ladder whose every rung
// reads both columns of the next is 2^n paths but 2n columns.
TEST(FormulaCycle, SharedColumnsAreWalkedOnce) {
  constexpr int kRungs = 5000;
  std::vector<Node> left(kRungs), right(kRungs);
  int visits = 0;
  for (int k = 0; k + 1 < kRungs; ++k) {
    left[k].reads = {&left[k + 1], &right[k + 1]};
    right[k].reads = {&left[k + 1], &right[k + 1]};
  }
  Node item;
  const Node* found = FindFormulaCycle(&item, std::vector<const Node*>{&left[0], &right[0]},
                                       [&](const Node* node, auto visit) {
                                         ++visits;
                                         for (const Node* source : node->reads) visit(source);
                                       });
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(visits, 2 * kRungs);
  // Reading the item at the far end of the ladder: found from the first use.
  left.back().reads = {&item};
  EXPECT_EQ(Cycle(&item, {&right[0], &left[0]}), &right[0]);
}

TEST(FormulaCycle, DirectUsesAndPlainColumns) {
  Node item, data, other;
  data.formula = false;
  data.reads = {&item};  // a column that is no formula reads nothing
  other.reads = {nullptr, &data};
  EXPECT_EQ(Cycle(&item, {&item}), &item);
  EXPECT_EQ(Cycle(&item, {&data, &other}), nullptr);
  EXPECT_EQ(Cycle(&item, {}), nullptr);
  other.reads.push_back(&item);
  EXPECT_EQ(Cycle(&item, {&data, &other}), &other);
}

}  // namespace
