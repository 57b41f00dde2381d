#pragma once

#include <cstddef>
#include <vector>

// Names that refer to other names (variables to the variables their
// expressions read, bands to their child bands), checked before a report is
// prepared: a cycle would never end, and a long chain would be followed down
// the machine stack. Works without recursion, whatever the template holds.
class ReferenceGraph
{
public:
    explicit ReferenceGraph(int nodes) : m_edges(std::size_t(nodes)) {}

    void addEdge(int from, int to) { m_edges[std::size_t(from)].push_back(to); }

    // The nodes of one cycle in the order they refer to each other, the first
    // not repeated ({3} for a node that refers to itself); empty without cycles.
    std::vector<int> findCycle() const;

    // For a graph without cycles: each node's cost plus the largest total of
    // the nodes it refers to, down the longest chain.
    std::vector<int> chainCosts(const std::vector<int> &cost) const;

private:
    // The nodes in an order where each comes after every node it refers to;
    // stops at the first cycle, which *cycle then holds.
    std::vector<int> order(std::vector<int> *cycle) const;

    std::vector<std::vector<int>> m_edges;
};
