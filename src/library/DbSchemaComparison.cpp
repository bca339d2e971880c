/*
 * Compares two schema descriptions and words the first difference for a log line. Both are copied
 * and brought into canonical order, so that tables, columns and indices can then be paired by
 * position. The walk goes from counts to tables to indices and stops at the first mismatch. An
 * empty text means equality throughout, and the yes-or-no answer is derived from that text, so the
 * two cannot disagree.
 */
#include "library/DbSchemaComparison.h"

#include <algorithm>

namespace NDbSchema {

namespace {

// Strictly less, as std::sort demands: two equal names must not come before each other.
template <class TNamed> bool SNameBefore(const TNamed &a, const TNamed &b) {
    return a.mName.CompareNoCase(b.mName) < 0;
}

bool SSameLowered(const TString &a, const TString &b) { return a.ToLower() == b.ToLower(); }

TString SQuoted(const TString &name) {
    TString text(u"'");
    text += name;
    text += u"'";
    return text;
}

TString SCounts(const char *what, std::size_t expected, std::size_t actual) {
    TString text(what);
    text += u" ";
    text.AppendInt64(static_cast<std::int64_t>(expected));
    text += u" against ";
    text.AppendInt64(static_cast<std::int64_t>(actual));
    return text;
}

// The first differing property of two columns, "" when there is none.
const char *SColumnDifference(const TColumn &a, const TColumn &b) {
    // The order of the tests decides what is reported: a column that differs in both type and
    // default is reported as "type".
    if (!SSameLowered(a.mName, b.mName))
        return "name";
    if (a.mType != b.mType)
        return "type";
    if (!SSameLowered(a.mCollation, b.mCollation))
        return "collation";
    if (a.mNotNull != b.mNotNull)
        return "not null";
    if (a.mPrimaryKey != b.mPrimaryKey)
        return "primary key";
    if (a.mAutoIncrement != b.mAutoIncrement)
        return "auto-increment";
    if (!SSameLowered(a.mDefaultValue, b.mDefaultValue))
        return "default";
    return "";
}

// Starts the text with the kind and the first name; true, with the other name added, when the
// names differ.
bool SNamesDiffer(const char *kind, const TString &a, const TString &b, TString &text) {
    // When the names agree, the text is left as the beginning of a message, such as "table 'a'",
    // which the caller extends with its own finding.
    text = TString(kind);
    text += u" ";
    text += SQuoted(a);
    if (SSameLowered(a, b))
        return false;
    text += u" against ";
    text += SQuoted(b);
    return true;
}

TString STableDifference(const TTable &a, const TTable &b) {
    TString text;
    if (SNamesDiffer("table", a.mName, b.mName, text))
        return text;
    if (a.mVirtual != b.mVirtual) {
        text += u": virtual";
        return text;
    }
    // Has to precede the loop, which uses one index for both column lists. Three columns against
    // four read "table 'a': columns 3 against 4".
    if (a.mColumns.size() != b.mColumns.size()) {
        text += u": ";
        text += SCounts("columns", a.mColumns.size(), b.mColumns.size());
        return text;
    }
    for (std::size_t i = 0; i < a.mColumns.size(); ++i) {
        const char *property = SColumnDifference(a.mColumns[i], b.mColumns[i]);
        if (*property != '\0') {
            text += u", column ";
            text += SQuoted(a.mColumns[i].mName);
            text += u": ";
            text += property;
            return text;
        }
    }
    // A fresh empty text, because the local one already holds the table's name and would count as
    // a difference.
    return TString();
}

TString SIndexDifference(const TIndex &a, const TIndex &b) {
    TString text;
    if (SNamesDiffer("index", a.mName, b.mName, text))
        return text;
    // Compares number, order and spelling at once; both lists were sorted beforehand, so the order
    // within the index plays no part.
    if (a.mColumnNames != b.mColumnNames) {
        text += u": columns";
        return text;
    }
    return TString();
}

TString SSortedDifference(const TSchema &a, const TSchema &b) {
    // A missing table therefore shows up as a pair of counts, without its name. With equal counts
    // the loops below can index both sides.
    if (a.mTables.size() != b.mTables.size())
        return SCounts("tables", a.mTables.size(), b.mTables.size());
    if (a.mIndices.size() != b.mIndices.size())
        return SCounts("indices", a.mIndices.size(), b.mIndices.size());
    for (std::size_t i = 0; i < a.mTables.size(); ++i) {
        TString difference = STableDifference(a.mTables[i], b.mTables[i]);
        if (!difference.IsEmpty())
            return difference;
    }
    for (std::size_t i = 0; i < a.mIndices.size(); ++i) {
        TString difference = SIndexDifference(a.mIndices[i], b.mIndices[i]);
        if (!difference.IsEmpty())
            return difference;
    }
    return TString();
}

// Sorting works in place, so it is done on a copy and the caller's schema keeps its order.
TPtr<TSchema> SSortedCopy(const TSchema &schema) {
    TPtr<TSchema> copy = TSchema::Create();
    copy->mTables = schema.mTables;
    copy->mIndices = schema.mIndices;
    SSortSchema(*copy);
    return copy;
}

} // namespace

void SSortSchema(TSchema &schema) {
    // Sorts inside each table and index before the tables and indices themselves change places.
    for (TTable &table : schema.mTables)
        std::sort(table.mColumns.begin(), table.mColumns.end(), &SNameBefore<TColumn>);
    for (TIndex &index : schema.mIndices)
        std::sort(index.mColumnNames.begin(), index.mColumnNames.end());
    std::sort(schema.mTables.begin(), schema.mTables.end(), &SNameBefore<TTable>);
    std::sort(schema.mIndices.begin(), schema.mIndices.end(), &SNameBefore<TIndex>);
}

bool SSameSchema(const TSchema &a, const TSchema &b) { return SSchemaDifference(a, b).IsEmpty(); }

TString SSchemaDifference(const TSchema &expected, const TSchema &actual) {
    // The sorted copies are temporaries that last until the comparison has returned its own text.
    return SSortedDifference(*SSortedCopy(expected), *SSortedCopy(actual));
}

} // namespace NDbSchema
