#pragma once
// The label and hot-swap component tests' helpers.

#include "library/TFileData.h"
#include "library/THotSwapFilter.h"
#include "shared/base/TException.h"
#include "shared/base/TNarrowString.h"

#include <string>
#include <vector>

// Whether the call ran a statement: on a database that was never opened every statement lookup
// throws, so a call that answers there decided without the database.
template <typename TCall> bool SRunsAQuery(TCall &&call) {
    try {
        call();
    } catch (const TException &) {
        return true;
    }
    return false;
}

// The names of the rows in their order, as UTF-8.
inline std::vector<std::string> SNames(const std::vector<TFileData> &rows) {
    std::vector<std::string> names;
    for (const TFileData &row : rows)
        names.push_back(row.mName.ToUtf8().Data());
    return names;
}

inline std::vector<std::string> SNames(const std::vector<TString> &texts) {
    std::vector<std::string> names;
    for (const TString &text : texts)
        names.push_back(text.ToUtf8().Data());
    return names;
}

// A filter as the browser writes it: {kind, value, mask}.
inline std::string SFilterText(const THotSwapFilter &filter) {
    return "{" + std::to_string(filter.mKind) + ", " + std::to_string(filter.mValue) + ", " +
           std::to_string(filter.mFileKindMask) + "}";
}
