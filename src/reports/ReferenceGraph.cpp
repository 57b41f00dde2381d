/*
 * Puts a reference graph's nodes in an order where each node comes after every node it references,
 * and stops at the first cycle it meets. `order` does this with an iterative depth-first walk.
 * findCycle reports the nodes of that cycle. chainCosts adds up costs along the longest reference
 * chain below each node.
 */
#include "reports/ReferenceGraph.h"

#include <algorithm>

std::vector<int> ReferenceGraph::order(std::vector<int> *cycle) const
{
    enum Mark : char { New, Open, Done };
    // Open marks nodes on the walk's stack; an edge into one closes a cycle.
    std::vector<Mark> mark(m_edges.size(), New);
    std::vector<int> out;
    out.reserve(m_edges.size());
    // A depth-first walk with its own stack: the node and the next edge to follow.
    std::vector<std::pair<int, size_t>> stack;
    for (int start = 0; start < int(m_edges.size()); ++start) {
        if (mark[size_t(start)] != New)
            continue;
        stack.push_back({start, 0});
        mark[size_t(start)] = Open;
        while (!stack.empty()) {
            auto &[node, next] = stack.back();
            const std::vector<int> &edges = m_edges[size_t(node)];
            if (next == edges.size()) {
                mark[size_t(node)] = Done;
                // A node is output only after all its references, which is post-order.
                out.push_back(node);
                stack.pop_back();
                continue;
            }
            const int to = edges[next++];
            if (mark[size_t(to)] == Open) {
                // The open nodes from `to` up to here form the cycle.
                if (cycle) {
                    cycle->clear();
                    auto from = std::find_if(stack.begin(), stack.end(),
                                             [to](const std::pair<int, size_t> &s) { return s.first == to; });
                    for (; from != stack.end(); ++from)
                        cycle->push_back(from->first);
                }
                // With a cycle, the order holds only the nodes finished so far.
                return out;
            }
            if (mark[size_t(to)] == New) {
                mark[size_t(to)] = Open;
                stack.push_back({to, 0});
            }
        }
    }
    return out;
}

std::vector<int> ReferenceGraph::findCycle() const
{
    std::vector<int> cycle;
    // The cycle is empty when the graph has none.
    order(&cycle);
    return cycle;
}

std::vector<int> ReferenceGraph::chainCosts(const std::vector<int> &cost) const
{
    std::vector<int> total(m_edges.size(), 0);
    // Referenced nodes come first, so their totals are ready. For a→b→c with costs 1, 2 and 3, the
    // totals are c 3, b 5 and a 6. Nodes missing from a partial order keep 0.
    for (int node : order(nullptr)) {
        int below = 0;
        for (int to : m_edges[size_t(node)])
            below = std::max(below, total[size_t(to)]);
        total[size_t(node)] = cost[size_t(node)] + below;
    }
    return total;
}
