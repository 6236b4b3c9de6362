// The cycle check of formula columns: does any of the columns a formula is
// about to read lead back to its own column through the formulas of others?
// A walk over an explicit stack with a visited set, so each column and each
// formula source is looked at once, however long the chain: a document may
// hold a chain of formula columns far deeper than the call stack. Written
// over any node type (a data column in the program, a plain node in the
// tests).
#pragma once
#include <unordered_set>
#include <vector>

// The first of `uses` that is `item` or reads it, directly or through
// other formula columns; nullptr when none does. `sources(node, visit)`
// calls visit(source) for each column the formula of `node` reads (nothing
// for a column that is no formula; a source may be nullptr).
template <class Node, class Sources>
const Node* FindFormulaCycle(const Node* item, const std::vector<const Node*>& uses,
                             Sources sources) {
  std::unordered_set<const Node*> visited;
  std::vector<const Node*> stack;
  for (const Node* used : uses) {
    if (used == item) return used;
    // Columns seen from an earlier use do not reach item (the walk from
    // that use would have found it).
    if (used == nullptr || !visited.insert(used).second) continue;
    stack.assign(1, used);
    bool found = false;
    while (!stack.empty() && !found) {
      const Node* node = stack.back();
      stack.pop_back();
      sources(node, [&](const Node* source) {
        if (found || source == nullptr) return;
        if (source == item) {
          found = true;
        } else if (visited.insert(source).second) {
          stack.push_back(source);
        }
      });
    }
    if (found) return used;
  }
  return nullptr;
}
