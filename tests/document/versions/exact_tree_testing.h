#pragma once
// The exact comparison of two trees for the version-step tests. The node comparison counts an unordered
// pair of floats or doubles as equal (any NaN, 0.0 and -0.0), so a step that writes the wrong sign of
// zero, or a NaN for a number, would pass it; this one also holds every Float and Double value to its bits.

#include "step_testing.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace step_testing {

// "path bits" of every Float and Double below the node; compound members by name, elements by id.
inline void CollectValueBits(const LAbstractNode &node, const std::string &path, std::vector<std::string> &bits) {
    if (node.Kind() == NNodeKind::kBaseType) {
        LAbstractBaseType &value = Value(const_cast<LAbstractNode *>(&node));
        char text[32] = "";
        if (node.Holder().TypeInfo() == typeid(float))
            std::snprintf(text, sizeof text, "%08x", std::bit_cast<std::uint32_t>(value.GetValue<float>()));
        else if (node.Holder().TypeInfo() == typeid(double))
            std::snprintf(text, sizeof text, "%016llx",
                          static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value.GetValue<double>())));
        if (text[0] != '\0')
            bits.push_back(path + " " + text);
        return;
    }
    for (const LAbstractNode::TMember *member : node.Members()) {
        const std::string name = member->Name().IsEmpty() ? std::to_string(member->Id()) : member->Name().ToStdString();
        CollectValueBits(*member->Node(), path + "/" + name, bits);
    }
}

inline std::vector<std::string> ValueBits(const LAbstractNode &node) {
    std::vector<std::string> bits;
    CollectValueBits(node, "", bits);
    std::sort(bits.begin(), bits.end());
    return bits;
}

// Empty when the trees are equal and every Float and Double has the same bits on both sides.
inline std::string ExactDifferenceOf(const LAbstractNode &left, const LAbstractNode &right) {
    const std::string difference = DifferenceOf(left, right);
    if (!difference.empty())
        return difference;
    const std::vector<std::string> leftBits = ValueBits(left);
    const std::vector<std::string> rightBits = ValueBits(right);
    const auto [l, r] = std::mismatch(leftBits.begin(), leftBits.end(), rightBits.begin(), rightBits.end());
    if (l == leftBits.end() && r == rightBits.end())
        return std::string();
    return "bits: " + (l != leftBits.end() ? *l : std::string("none")) + " against " +
           (r != rightBits.end() ? *r : std::string("none"));
}

} // namespace step_testing
