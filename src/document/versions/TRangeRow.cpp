/*
 * Turns rows of a range step into calls on a document node. SApplyRangeRow splits the row's path
 * into parts, has the row's TRangeConverter make a fresh converter and passes both to the convert
 * or the clamp operation. The other functions repeat that over several rows or list elements, or
 * build rows for a set of members under one parent.
 */
#include "document/versions/TRangeRow.h"

#include "document/versions/ParameterConversion.h"
#include "shared/string/assert.h"

#include <array>
#include <utility>

namespace NDocumentVersions {

TPtr<TUFITConverter> TRangeConverter::Make() const {
    const float *a = mArguments;
    switch (mClass) {
    case EClass::kLinear:
        return new TUFITConverter(a[0], a[1], a[2], a[3]);
    case EClass::kLevel:
        return SLevelConverter(mVolumeType);
    case EClass::kQuanting:
        return new TUFITConverterQuanting(a[0], a[1], a[2], a[3]);
    case EClass::kBypass:
        // Bypass(-12) stores -12, 48, -12: a[2] is the input minimum, and a[1] is the argument the
        // constructor ignores.
        return new TUFITConverterQuantingBypass(a[0], a[1], a[2]);
    case EClass::kExpBase2:
        return new TUFITConverterExpBase2;
    case EClass::kRoot:
        return new TUFITConverterRoot(a[0], a[1]);
    case EClass::kExp:
        return new TUFITConverterExp(a[0]);
    case EClass::kReciprocal:
        return new TUFITConverterReciprocal;
    case EClass::kLog10:
        return new TUFITConverterLog10(a[0], a[1]);
    case EClass::kLog:
        return new TUFITConverterLog(a[0], a[1], a[2], a[3]);
    case EClass::kToPower:
        return new TUFITConverterToPower(a[0], a[1], a[2], a[3], a[4]);
    }
    ZRV_ASSERT(!"a range converter of no known class");
    return nullptr;
}

void SApplyRangeRow(LAbstractNode *node, const TRangeRow &row) {
    // The operations read their parts up to the first null one, so a path shorter than the most parts
    // a row may have is passed with nulls behind it.
    std::array<std::string, kMaxRangePathParts> parts;
    std::array<const char *, kMaxRangePathParts> p{};
    std::size_t count = 0;
    for (std::size_t begin = 0;;) {
        ZRV_ASSERT(count < kMaxRangePathParts);
        const std::size_t end = row.mPath.find('/', begin);
        // "Bands/0/Gain" is cut at 0 to 5, 6 to 7 and 8 to the end. For the last part end is npos,
        // and substr stops at the end of the string. An empty path gives one empty part.
        parts[count] = row.mPath.substr(begin, end - begin);
        // The pointer refers into the parts array, which must therefore stay in place and alive
        // until the operation below returns.
        p[count] = parts[count].c_str();
        ++count;
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    TPtr<TUFITConverter> converter = row.mConverter.Make();
    // Both calls spell out eight parts, so they must change together with kMaxRangePathParts. The
    // closing nullptr ends the list when all eight are in use.
    if (row.mOperation == ERangeOperation::kConvert)
        SConvertParameter(node, std::move(converter), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], nullptr);
    else
        SClampValueAt(node, std::move(converter), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], nullptr);
}

void SApplyRangeRows(LAbstractNode *node, std::span<const TRangeRow> rows) {
    for (const TRangeRow &row : rows)
        SApplyRangeRow(node, row);
}

void SApplyRangeRowToElements(LAbstractNode *node, const char *listName, const TRangeRow &row) {
    if (!node->HasMember(listName))
        return;
    LAbstractNode *list = node->Member(listName);
    for (std::int32_t i = 0; i < list->Count(); ++i)
        SApplyRangeRow(list->ElementAt(i), row);
}

void SAppendRangeSet(std::vector<TRangeRow> &rows, ERangeOperation operation, const std::string &parent,
                     std::span<const TRangeMember> set) {
    for (const TRangeMember &member : set)
        rows.push_back({operation, parent + "/" + member.mName, member.mConverter});
}

} // namespace NDocumentVersions
