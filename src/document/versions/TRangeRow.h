#pragma once
// The rows of the parameter range steps. Such a step brings stored values of a device's parameters
// into a new range: for each of its rows, in order, it makes a converter in the row's state and hands
// it to the row's operation on the member at the row's path, which frees it when done. A row whose
// path leads nowhere changes nothing; the operations' own errors (a parameter without automation, a
// value without "Value") end the step with the rows before it applied.

#include "document/LAbstractNode.h"
#include "document/versions/TUFITConverter.h"
#include "shared/base/TPtr.h"

#include <span>
#include <string>
#include <vector>

namespace NDocumentVersions {

// The class of a row's converter and the arguments it is made with. The factories take the bounds as
// the steps write them: output range first, then the input range where the class has one to give.
class TRangeConverter {
public:
    static constexpr TRangeConverter Linear(float outMin, float outMax, float inMin, float inMax) {
        return {EClass::kLinear, {outMin, outMax, inMin, inMax, 0.0f}, 0};
    }
    static constexpr TRangeConverter Level(int volumeType) { return {EClass::kLevel, {}, volumeType}; }
    // Whole values over the same range in and out.
    static constexpr TRangeConverter Quanting(float min, float max) { return Quanting(min, max, min, max); }
    static constexpr TRangeConverter Quanting(float outMin, float outMax, float inMin, float inMax) {
        return {EClass::kQuanting, {outMin, outMax, inMin, inMax, 0.0f}, 0};
    }
    // min .. 48 onto itself, not made whole.
    static constexpr TRangeConverter Bypass(float min) { return {EClass::kBypass, {min, 48.0f, min, 0.0f, 0.0f}, 0}; }
    static constexpr TRangeConverter ExpBase2() { return {EClass::kExpBase2, {}, 0}; }
    static constexpr TRangeConverter Root(float min, float max) { return {EClass::kRoot, {min, max}, 0}; }
    // 0 .. 1 onto 0 .. 0.99 in the base's logarithm.
    static constexpr TRangeConverter Exp(float base) { return {EClass::kExp, {base}, 0}; }
    static constexpr TRangeConverter Reciprocal() { return {EClass::kReciprocal, {}, 0}; }
    static constexpr TRangeConverter Log10(float min, float max) { return {EClass::kLog10, {min, max}, 0}; }
    // 10 to the power of the value; the input range holds exponents.
    static constexpr TRangeConverter Log(float outMin, float outMax, float inMin, float inMax) {
        return {EClass::kLog, {outMin, outMax, inMin, inMax, 0.0f}, 0};
    }
    static constexpr TRangeConverter ToPower(float outMin, float outMax, float inMin, float inMax, float power) {
        return {EClass::kToPower, {outMin, outMax, inMin, inMax, power}, 0};
    }

    // A new converter in this state, held by the pointer returned alone.
    TPtr<TUFITConverter> Make() const;

private:
    enum class EClass {
        kLinear,
        kLevel,
        kQuanting,
        kBypass,
        kExpBase2,
        kRoot,
        kExp,
        kReciprocal,
        kLog10,
        kLog,
        kToPower
    };

    constexpr TRangeConverter(EClass converterClass, const float (&arguments)[5], int volumeType)
        : mClass(converterClass), mVolumeType(volumeType) {
        for (int i = 0; i < 5; ++i)
            mArguments[i] = arguments[i];
    }

    EClass mClass;
    float mArguments[5] = {};
    int mVolumeType;
};

enum class ERangeOperation {
    kConvert, // SConvertParameter: the automation events and the MIDI controller range
    kClamp,   // SClampValueAt: the member's own "Value"
};

struct TRangeRow {
    ERangeOperation mOperation;
    // Parts separated by "/"; a part that begins with a digit is a list index, any other a member name
    // as written ("Bands[0]" is one name). At most kMaxRangePathParts parts.
    std::string mPath;
    TRangeConverter mConverter;
};

inline constexpr std::size_t kMaxRangePathParts = 8;

// A member of a set of parameters that recurs under several parents, with its converter.
struct TRangeMember {
    const char *mName;
    TRangeConverter mConverter;
};

// The row on the node, with a converter made for it.
void SApplyRangeRow(LAbstractNode *node, const TRangeRow &row);
// The rows on the node, in order.
void SApplyRangeRows(LAbstractNode *node, std::span<const TRangeRow> rows);
// The row on every element of the node's list member, when the node has it, in index order (the count
// is read again before each element); the row's path is taken from the element.
void SApplyRangeRowToElements(LAbstractNode *node, const char *listName, const TRangeRow &row);

// Appends one row per member of the set, in the set's order, at the parent's path.
void SAppendRangeSet(std::vector<TRangeRow> &rows, ERangeOperation operation, const std::string &parent,
                     std::span<const TRangeMember> set);

} // namespace NDocumentVersions
