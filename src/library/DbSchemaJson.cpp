/*
 * Translates a schema description to JSON text and back. Tables and indices become objects keyed
 * by name, each with its SQL and an array of columns. Reading mirrors this through binding tables
 * that point into the schema being filled, with one reader function per level. Failure passes
 * upwards as false, so a member in the wrong shape at any depth leads to a null result and never
 * to a partly filled schema.
 */
#include "library/DbSchemaJson.h"

#include "shared/base/NJson.h"

#include <array>
#include <cstring>
#include <string>

namespace NDbSchema {

namespace {

// The position is the numeric value of TType, in both directions: 5 is "Int". The order must
// follow the enum, or descriptions would be written and read with the wrong types.
constexpr std::array<const char *, 8> kTypeNames = {"None", "Blob", "Bool",    "DateTime",
                                                    "Date", "Int",  "Numeric", "Text"};

// A description nests five levels deep (root, "tables", a table, its "columns", a column); the
// rest leaves room for members of later versions.
constexpr std::int32_t kMaxDepth = 8;
// SQLite's own ceiling of columns in a table or an index.
constexpr rapidjson::SizeType kMaxColumns = 32767;

// No name or SQL text of SQLite holds a 0 character, and the decoder would cut the text there.
bool SIsPlainText(const NJson::TValue &value) {
    // strlen stops at the first 0 character, so its result falls short of the stored length
    // exactly when the text contains one.
    return value.IsString() && std::strlen(value.GetString()) == value.GetStringLength();
}

TString STextOf(const NJson::TValue &value) {
    return TString::FromUtf8(value.GetString(), static_cast<std::int32_t>(value.GetStringLength()));
}

bool SReadText(const NJson::TValue &value, TString &target) {
    if (!SIsPlainText(value))
        return false;
    target = STextOf(value);
    return true;
}

// Kept as bytes, so that "type" is compared in full.
bool SReadBytes(const NJson::TValue &value, std::string &target) {
    if (!value.IsString())
        return false;
    target.assign(value.GetString(), value.GetStringLength());
    return true;
}

void SWriteColumn(const TColumn &column, NJson::TValue &target, NJson::TDocument &document) {
    target.SetObject();
    NJson::TObjectBuilder builder(document, target);
    builder.AddString("name", column.mName).AddString("type", STypeName(column.mType));
    builder.AddString("collation", column.mCollation);
    // Flags that are off and an empty default are left out of the object; name, type and collation
    // are written even when empty.
    if (column.mNotNull)
        builder.AddBool("not-null?", true);
    if (column.mPrimaryKey)
        builder.AddBool("primary-key?", true);
    if (column.mAutoIncrement)
        builder.AddBool("auto-inc?", true);
    if (!column.mDefaultValue.IsEmpty())
        builder.AddString("default-value", column.mDefaultValue);
}

NJson::TValue STableValue(const TTable &table, NJson::TDocument &document) {
    NJson::TAllocator &allocator = document.GetAllocator();
    NJson::TValue value(rapidjson::kObjectType);
    NJson::TObjectBuilder(document, value).AddBool("virtual?", table.mVirtual).AddString("sql", table.mSql);
    NJson::TValue columns(rapidjson::kArrayType);
    for (const TColumn &column : table.mColumns) {
        NJson::TValue entry;
        SWriteColumn(column, entry, document);
        // PushBack moves the entry into the array and leaves the local value null; the array in
        // turn moves into the table object below. All of it uses the document's allocator, so the
        // returned value must not outlive the document.
        columns.PushBack(entry, allocator);
    }
    value.AddMember("columns", columns, allocator);
    return value;
}

NJson::TValue SIndexValue(const TIndex &index, NJson::TDocument &document) {
    NJson::TAllocator &allocator = document.GetAllocator();
    NJson::TValue value(rapidjson::kObjectType);
    NJson::TObjectBuilder(document, value).AddString("sql", index.mSql);
    NJson::TValue columns(rapidjson::kArrayType);
    for (const TString &name : index.mColumnNames)
        columns.PushBack(NJson::SStringValue(name, allocator), allocator);
    value.AddMember("columns", columns, allocator);
    return value;
}

bool SReadType(const NJson::TValue &value, TType &target) {
    if (!value.IsString())
        return false;
    // An unknown type name is not an error but becomes kNone; only a value that is no string
    // fails.
    target = STypeFromName(STextOf(value));
    return true;
}

bool SReadColumn(const NJson::TValue &value, TColumn &target) {
    if (!value.IsObject())
        return false;
    // The binding table holds pointers into the target, which must stay in place until Read has
    // finished.
    NJson::TMapSpec spec;
    spec.AddMapping("name", &target.mName, &SReadText);
    spec.AddMapping("type", &target.mType, &SReadType);
    spec.AddMapping("collation", &target.mCollation, &SReadText);
    spec.AddMapping("not-null?", &target.mNotNull);
    spec.AddMapping("primary-key?", &target.mPrimaryKey);
    spec.AddMapping("auto-inc?", &target.mAutoIncrement);
    spec.AddMapping("default-value", &target.mDefaultValue, &SReadText);
    return spec.Read(value);
}

// An array of at most kMaxColumns elements, each read by the element reader.
template <class TElement, class TReader>
bool SReadColumnArray(const NJson::TValue &value, std::vector<TElement> &target, TReader reader) {
    // The limit is tested before the resize, so an oversized array costs no memory.
    if (!value.IsArray() || value.Size() > kMaxColumns)
        return false;
    // Replaces the previous size. When an element fails, the target stays partly filled, which
    // does no harm because SFromJson then drops the whole schema.
    target.resize(value.Size());
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
        if (!reader(value[i], target[i]))
            return false;
    }
    return true;
}

bool SReadColumns(const NJson::TValue &value, std::vector<TColumn> &target) {
    return SReadColumnArray(value, target, &SReadColumn);
}

// Unlike the binding table's string arrays, an element that is no string makes the index invalid.
bool SReadColumnNames(const NJson::TValue &value, std::vector<TString> &target) {
    return SReadColumnArray(value, target, &SReadText);
}

bool SReadTable(const NJson::TValue &value, TTable &target) {
    if (!value.IsObject())
        return false;
    NJson::TMapSpec spec;
    spec.AddMapping("virtual?", &target.mVirtual);
    spec.AddMapping("sql", &target.mSql, &SReadText);
    spec.AddMapping("columns", &target.mColumns, &SReadColumns);
    return spec.Read(value);
}

bool SReadIndex(const NJson::TValue &value, TIndex &target) {
    if (!value.IsObject())
        return false;
    NJson::TMapSpec spec;
    spec.AddMapping("sql", &target.mSql, &SReadText);
    spec.AddMapping("columns", &target.mColumnNames, &SReadColumnNames);
    return spec.Read(value);
}

// Each member of the object is one entry named after the member; the read replaces the vector.
template <class TEntry, class TReader>
bool SReadNamedEntries(const NJson::TValue &value, std::vector<TEntry> &target, TReader reader) {
    if (!value.IsObject())
        return false;
    // Collected apart and moved over at the end, so the target changes only when all entries were
    // read.
    std::vector<TEntry> entries;
    entries.reserve(value.MemberCount());
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
        // The reference holds for this round only; the next emplace_back comes after its last use.
        TEntry &entry = entries.emplace_back();
        // The name comes from the member's key, not from its value, and has to pass the same test
        // for 0 characters as other texts.
        if (!SReadText(member->name, entry.mName) || !reader(member->value, entry))
            return false;
    }
    target = std::move(entries);
    return true;
}

} // namespace

const char *STypeName(TType type) {
    const auto index = static_cast<std::size_t>(type);
    // A value outside the enum gives an empty name instead of reading past the table: 7 is "Text",
    // 8 is "".
    return type >= 0 && index < kTypeNames.size() ? kTypeNames[index] : "";
}

TType STypeFromName(const TString &name) {
    for (std::size_t index = 0; index < kTypeNames.size(); ++index) {
        if (name == kTypeNames[index])
            return static_cast<TType>(index);
    }
    // Also the result for "None" itself, so the caller cannot tell an unknown name from that one.
    return kNone;
}

TString SToJson(const TSchema &schema) {
    NJson::TDocument document(rapidjson::kObjectType);
    NJson::TAllocator &allocator = document.GetAllocator();
    NJson::TObjectBuilder(document).AddString("type", kSchemaDescriptionType);
    NJson::TValue tables(rapidjson::kObjectType);
    // Entries keep the order of the schema's vectors; nothing is sorted here. The name serves as
    // the key and is not repeated inside the entry.
    for (const TTable &table : schema.mTables)
        tables.AddMember(NJson::SStringValue(table.mName, allocator), STableValue(table, document), allocator);
    document.AddMember("tables", tables, allocator);
    NJson::TValue indices(rapidjson::kObjectType);
    for (const TIndex &index : schema.mIndices)
        indices.AddMember(NJson::SStringValue(index.mName, allocator), SIndexValue(index, document), allocator);
    document.AddMember("indices", indices, allocator);
    return NJson::ToString(document, true);
}

TPtr<TSchema> SFromJson(const TString &text) {
    NJson::TDocument document;
    // Text that is no JSON, nests deeper than kMaxDepth or has a root other than an object ends
    // here, before a schema is created.
    if (!NJson::ParseBoundedString(text, document, kMaxDepth) || !document.IsObject())
        return nullptr;
    TPtr<TSchema> schema = TSchema::Create();
    std::string type;
    NJson::TMapSpec spec;
    spec.AddMapping("type", &type, &SReadBytes);
    // The lambda supplies the element reader, since a mapping calls its function with the value
    // and the target only.
    spec.AddMapping("tables", &schema->mTables, [](const NJson::TValue &value, std::vector<TTable> &target) {
        return SReadNamedEntries(value, target, &SReadTable);
    });
    spec.AddMapping("indices", &schema->mIndices, [](const NJson::TValue &value, std::vector<TIndex> &target) {
        return SReadNamedEntries(value, target, &SReadIndex);
    });
    // A description read only in part would compare as another schema than the file holds, so a
    // member in the wrong shape rejects the whole text.
    if (!spec.Read(document) || type != kSchemaDescriptionType)
        return nullptr;
    return schema;
}

} // namespace NDbSchema
