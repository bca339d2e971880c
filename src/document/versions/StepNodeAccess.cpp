/*
 * Walks from a node of an old document down to a descendant, one path part at a time. Both path
 * forms end in the same two lookups, ElementOrNull for an index and MemberOrNull for a name, and
 * stop at the first null. They differ in what counts as an index: the slash form parses the whole
 * part, the variadic form looks at its first character only.
 */
#include "document/versions/StepNodeAccess.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

namespace NDocumentVersions {
namespace {

// Digits saturate at INT32_MAX: an index too large for an int is out of range rather than wrapping
// round to an element that happens to exist.
std::int32_t ReadDigits(std::u16string_view &text) {
    std::int64_t value = 0;
    while (!text.empty() && text.front() >= u'0' && text.front() <= u'9') {
        // Clamping after each digit keeps the product inside 64 bits however long the run is:
        // 4294967296 ends at 2147483647, where 32-bit wrapping would give 0.
        value = std::min<std::int64_t>(value * 10 + (text.front() - u'0'), INT32_MAX);
        text.remove_prefix(1);
    }
    return static_cast<std::int32_t>(value);
}

void SkipBlanks(std::u16string_view &text) {
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
}

// The index a path part names, none when the part is a member name.
std::optional<std::int32_t> ListIndexOf(std::u16string_view part) {
    SkipBlanks(part);
    bool negative = false;
    if (!part.empty() && (part.front() == u'+' || part.front() == u'-')) {
        negative = part.front() == u'-';
        part.remove_prefix(1);
    }
    if (part.empty() || part.front() < u'0' || part.front() > u'9')
        return std::nullopt;
    const std::int32_t value = ReadDigits(part);
    SkipBlanks(part);
    // Leftover text makes the part a name, so "2nd" is looked up as a member. The caller's string
    // keeps its blanks, as only this copy of the view was shortened.
    if (!part.empty())
        return std::nullopt;
    return negative ? -value : value;
}

LAbstractNode *ElementOrNull(LAbstractNode *list, std::int32_t index) {
    if (index < 0 || index >= list->Count())
        return nullptr;
    return list->ElementAt(index);
}

LAbstractNode *MemberOrNull(LAbstractNode *node, const TString &name) {
    return node->HasMember(name) ? node->Member(name) : nullptr;
}

} // namespace

LAbstractNode *SNodeAtPath(LAbstractNode *node, const char *path) {
    for (const TString &part : TString(path).Split(TString("/"))) {
        const std::optional<std::int32_t> index = ListIndexOf(part.View());
        // The test asks whether an index was parsed, not whether it is nonzero, so "0" still
        // reaches the first element.
        node = index ? ElementOrNull(node, *index) : MemberOrNull(node, part);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

LAbstractNode *SNodeAtPathList(LAbstractNode *node, const char *first, va_list args) {
    for (const char *part = first; part != nullptr && node != nullptr; part = va_arg(args, const char *)) {
        // Signs and blanks are not skipped here: "-1" is a member name, while SNodeAtPath reads it
        // as an index. The cast is needed because isdigit is undefined for negative char values.
        if (std::isdigit(static_cast<unsigned char>(*part))) {
            const TString text(part);
            std::u16string_view digits = text.View();
            node = ElementOrNull(node, ReadDigits(digits));
        } else {
            node = MemberOrNull(node, TString(part));
        }
    }
    return node;
}

LAbstractNode *SNodeAtPathV(LAbstractNode *node, const char *first, ...) {
    va_list args;
    va_start(args, first);
    LAbstractNode *found = SNodeAtPathList(node, first, args);
    va_end(args);
    return found;
}

LAbstractNode *SMemberIfPresent(LAbstractNode *node, const char *name) {
    if (node == nullptr)
        return nullptr;
    return MemberOrNull(node, TString(name));
}

bool SRemoveMemberIfPresent(LAbstractNode *node, const char *name) {
    if (!node->HasMember(name))
        return false;
    node->RemoveMember(name);
    return true;
}

LAbstractBaseType &SBaseValue(LAbstractNode &node) {
    // The cast below is unchecked, so Holder() has to throw before any other kind gets there.
    if (node.Kind() != NNodeKind::kBaseType)
        node.Holder(); // the wrong-kind error of every node that holds no value
    return static_cast<LAbstractBaseType &>(node);
}

} // namespace NDocumentVersions
