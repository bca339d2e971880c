/*
 * Builds an entry's search texts from its optional metadata. Both builders hand a fixed key set to
 * one shared appender, which walks the metadata once and keeps the values whose key is in the set.
 * The sets are built on first use and then shared by later calls.
 */
#include "library/SearchTexts.h"

#include <string>

namespace ol = zorvant::oxil_library;

const TSearchKeySet &SSysSearchKeys() {
    static const TSearchKeySet keys{ol::keyId("DvAN"), ol::keyId("DvCN"), ol::keyId("DvTy"), ol::keyId("DvVP")};
    return keys;
}

const TSearchKeySet &STagsSearchKeys() {
    static const TSearchKeySet keys{ol::keyId("Anno"), ol::keyId("PaSr"), ol::keyId("PaVn"), ol::keyId("albm"),
                                    ol::keyId("arts"), ol::keyId("auth"), ol::keyId("desc"), ol::keyId("genr"),
                                    ol::keyId("loct"), ol::keyId("titl"), ol::keyId("vend"), ol::keyId("year")};
    return keys;
}

TString SSearchSysText(const TString &name, const char *shortName, const std::optional<ol::Metadata> &metadata) {
    TStringBuilder text(name);
    // Without a short name its blank is left out too, so the first value still follows after a
    // single blank.
    if (shortName != nullptr) {
        text.AppendChar(u' ');
        text.Append(shortName);
    }
    SSearchTextAppendValues(text, metadata, SSysSearchKeys());
    return text.ToString();
}

TString SSearchTagsText(const std::optional<ol::Metadata> &metadata) {
    TStringBuilder text;
    SSearchTextAppendValues(text, metadata, STagsSearchKeys());
    return text.ToString();
}

void SSearchTextAppendValues(TStringBuilder &text, const std::optional<ol::Metadata> &metadata,
                             const TSearchKeySet &keys) {
    // Absent metadata adds nothing: the sys text is then just the name and short name.
    if (!metadata)
        return;
    for (const auto &[key, values] : metadata->mValues) {
        // Skipped before the value type is looked at, so an empty variant under a key outside the
        // set does no harm.
        if (!keys.contains(key))
            continue;
        // An empty variant throws the variant's bad access, as the stored metadata does.
        if (ol::metadataValueType(values) == ol::kIntValueType) {
            // The values 3 and 12 append " 3 12".
            for (const std::int64_t value : zorvant::estd::get<ol::MetadataIntValues>(values)) {
                text.AppendChar(u' ');
                text.Append(std::to_string(value).c_str());
            }
        } else {
            for (const std::string &value : zorvant::estd::get<ol::MetadataStringValues>(values)) {
                text.AppendChar(u' ');
                text.Append(TString::FromUtf8(value));
            }
        }
    }
}
