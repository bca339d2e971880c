/*
 * Adds value-holding compound members to document nodes and reads values back with defaults. The
 * adders share one helper that creates the compound, puts a base-type "Value" inside it and
 * returns the compound. The manual-value functions derive a typed "Manual" from the older float
 * "ManualValue", falling back to the first automation event when there is no usable number. They
 * read everything they need before adding the new member and leave "ManualValue" in place.
 */
#include "document/versions/MemberValueHelpers.h"

#include "document/versions/StepNodeAccess.h"
#include "document/versions/UFITFormulas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace NDocumentVersions {
namespace {

LAbstractNode &AddValued(LAbstractNode &node, const char *className, const char *name, const char *valueClass,
                         auto value) {
    LAbstractNode *holder = node.AddNewCompoundMember(className, name);
    LAbstractNode *stored = holder->AddNewMember(valueClass, NNodeKind::kBaseType, "Value");
    SBaseValue(*stored).SetValue(std::move(value));
    return *holder;
}

// [blanks][sign]digits[blanks]; the value saturates at the int range, as the C library's reading of
// a long does.
std::optional<std::int64_t> SignedDecimal(std::u16string_view text) {
    const auto skipBlanks = [&text] {
        while (!text.empty() && text.front() == u' ')
            text.remove_prefix(1);
    };
    skipBlanks();
    bool negative = false;
    if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    std::size_t digits = 0;
    // Capped at one above INT32_MAX in each round, so the 64-bit value can't overflow however many
    // digits follow, and -2147483648 can still be reached. The final clamp brings 99999999999 down
    // to 2147483647.
    for (; !text.empty() && text.front() >= u'0' && text.front() <= u'9'; text.remove_prefix(1), ++digits)
        value = std::min<std::int64_t>(value * 10 + (text.front() - u'0'), std::int64_t{INT32_MAX} + 1);
    skipBlanks();
    // At least one digit is required and nothing may be left over: " +7 " reads as 7, while "", "-
    // 5" and "1 2" give no value.
    if (digits == 0 || !text.empty())
        return std::nullopt;
    return std::clamp<std::int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX);
}

bool IsNamedBy(LAbstractNode *element, std::int64_t number) {
    LAbstractNode *name = SMemberIfPresent(element, "Name");
    LAbstractNode *text = SMemberIfPresent(name, "Value");
    if (text == nullptr)
        return false;
    const std::optional<std::int64_t> value = SignedDecimal(SBaseValue(*text).GetValue<TString>().Trim().View());
    // A name that reads as INT32_MIN, including anything saturated to it, never counts as a match.
    // Leading zeros don't matter, so "03" matches 3.
    return value && *value != INT32_MIN && *value == number;
}

// The Float "ManualValue", none when absent or when it holds the "no value" marks.
std::optional<float> ManualValue(LAbstractNode &parameter) {
    LAbstractNode *manual = SMemberIfPresent(&parameter, "ManualValue");
    if (manual == nullptr)
        return std::nullopt;
    const float value = SBaseValue(*manual).GetValue<float>();
    // The largest float and NaN both mark a parameter without a manual value, so neither may be
    // passed on as a number.
    if (value == std::numeric_limits<float>::max() || std::isnan(value))
        return std::nullopt;
    return value;
}

LAbstractBaseType &FirstEventValue(LAbstractNode &parameter) {
    // Needs an automation list with at least one event; the callers come here only when
    // ManualValue gives nothing.
    return SBaseValue(*parameter.NodeAtPath("ArrangerAutomation/Events")->ElementAt(0)->Member("Value"));
}

template <class T> void AddManual(LAbstractNode &parameter, const char *className, T value) {
    const TPtr<LAbstractNode> manual = parameter.AddNewCompoundMember(className, "Manual");
    // The value's C++ type picks the stored type, so callers must pass exactly bool or float to
    // avoid the Int branch.
    if constexpr (std::is_same_v<T, bool>)
        manual->AddBool("Value", value);
    else if constexpr (std::is_same_v<T, float>)
        manual->AddFloat("Value", value);
    else
        manual->AddInt("Value", value);
}

} // namespace

TString SGetStringMember(LAbstractNode *node, const char *name, TString defaultValue) {
    // Only an absent member gives the default; a member that holds an empty text gives that empty
    // text.
    LAbstractNode *member = SMemberIfPresent(node, name);
    if (member == nullptr)
        return defaultValue;
    return SBaseValue(*member).GetValue<TString>();
}

void SAddIntValued(LAbstractNode &node, const char *className, const char *name, std::int32_t value) {
    AddValued(node, className, name, "Int", value);
}

void SAddUserFloat(LAbstractNode &node, const char *name, float value) {
    AddValued(node, "UserFloat", name, "Float", value);
}

LAbstractNode &SAddRemoteableBool(LAbstractNode &node, const char *name, bool value) {
    return AddValued(node, "RemoteableBool", name, "Bool", value);
}

LAbstractNode &SAddRemoteableDouble(LAbstractNode &node, const char *name, double value) {
    return AddValued(node, "RemoteableDouble", name, "Double", value);
}

LAbstractNode &SAddRemoteableEnum(LAbstractNode &node, const char *name, std::int32_t value) {
    return AddValued(node, "RemoteableEnum", name, "Int", value);
}

LAbstractNode &SAddRemoteableInt(LAbstractNode &node, const char *name, std::int32_t value) {
    return AddValued(node, "RemoteableInt", name, "Int", value);
}

LAbstractNode &SAddRemoteableString(LAbstractNode &node, const char *name, TString value) {
    return AddValued(node, "RemoteableString", name, "String", std::move(value));
}

bool SAllNamedByNumber(std::int32_t first, std::int32_t last, LAbstractNode &list) {
    // The range excludes last, and element c must be named c + 1: for 0 to 3 the names have to
    // read 1, 2 and 3. An empty range is true.
    for (std::int32_t c = first; c < last; ++c) {
        if (!IsNamedBy(list.ElementAt(c), std::int64_t{c} + 1))
            return false;
    }
    return true;
}

void SMakeManualEnum(LAbstractNode &parameter) {
    const std::optional<float> manual = ManualValue(parameter);
    AddManual(parameter, "RemoteableEnum",
              manual ? SUFITTruncate(*manual) : FirstEventValue(parameter).GetValue<std::int32_t>());
}

void SMakeManualBool(LAbstractNode &parameter) {
    const std::optional<float> manual = ManualValue(parameter);
    // A manual value other than 0 counts as true, so 0.2 and -1 both do; NaN has been filtered out
    // by ManualValue.
    AddManual(parameter, "RemoteableBool", manual ? *manual != 0.0f : FirstEventValue(parameter).GetValue<bool>());
}

void SMakeManualFloat(LAbstractNode &parameter) {
    const std::optional<float> manual = ManualValue(parameter);
    AddManual(parameter, "RemoteableFloat", manual ? *manual : FirstEventValue(parameter).GetValue<float>());
}

} // namespace NDocumentVersions
