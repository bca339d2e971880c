#pragma once
// The two texts of an entry's full-text search row: "sys", the entry's name with its type's short name
// and its device description, and "tags", its descriptive metadata. Values are appended in the
// metadata's own key order, each after one blank.

#include "library/metadata.h"
#include "shared/base/TString.h"
#include "shared/base/TStringBuilder.h"

#include <optional>
#include <set>

using TSearchKeySet = std::set<zorvant::oxil_library::MetadataKeyId>;

// 'DvAN' type-alias, 'DvCN' type, 'DvTy' device-type, 'DvVP' device-path.
const TSearchKeySet &SSysSearchKeys();
// 'Anno', 'PaSr', 'PaVn', 'albm', 'arts', 'auth', 'desc', 'genr', 'loct', 'titl', 'vend', 'year'.
const TSearchKeySet &STagsSearchKeys();

// The name, then a blank and the short name when there is one (null for none), then the sys values.
TString SSearchSysText(const TString &name, const char *shortName,
                       const std::optional<zorvant::oxil_library::Metadata> &metadata);
// Empty without tags values, else beginning with a blank.
TString SSearchTagsText(const std::optional<zorvant::oxil_library::Metadata> &metadata);
// Integers in ascending order as signed decimals, texts in byte order decoded from UTF-8.
void SSearchTextAppendValues(TStringBuilder &text, const std::optional<zorvant::oxil_library::Metadata> &metadata,
                             const TSearchKeySet &keys);
