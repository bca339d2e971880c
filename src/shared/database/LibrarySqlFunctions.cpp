/*
 * Gives SQL access to the library's own rules: four-character codes to and from text, metadata
 * keys, sort weights and display names, plus a text collation. SRegisterLibrarySqlFunctions
 * attaches them to a connection; from then on SQLite calls them with the argument values, and they
 * answer by setting a result or an error on the context. A function that sets neither yields SQL
 * NULL. Metadata facts come through two process-wide hooks, which SSetMetadataKeyLookup fills.
 */
#include "shared/database/LibrarySqlFunctions.h"

#include "shared/database/FileTypeCategories.h"
#include "shared/string/case_mapping.h"

#include <atomic>

namespace {

using TFindById = TMetadataKeyFacts (*)(uint32_t);
using TFindByName = TMetadataKeyFacts (*)(std::string_view);

std::atomic<TFindById> &FindByIdHook() {
    static std::atomic<TFindById> hook{nullptr};
    return hook;
}

std::atomic<TFindByName> &FindByNameHook() {
    static std::atomic<TFindByName> hook{nullptr};
    return hook;
}

// The hook is loaded once into a local, so the pointer tested is the pointer called even if
// another thread replaces it meanwhile. The acquire pairs with the release in
// SSetMetadataKeyLookup and makes data prepared before that call visible here.
TMetadataKeyFacts FindKeyById(uint32_t keyId) {
    const TFindById find = FindByIdHook().load(std::memory_order_acquire);
    return find ? find(keyId) : TMetadataKeyFacts{};
}

TMetadataKeyFacts FindKeyByName(std::string_view name) {
    const TFindByName find = FindByNameHook().load(std::memory_order_acquire);
    return find ? find(name) : TMetadataKeyFacts{};
}

constexpr const char *kWrongArgumentCount = "wrong number of arguments";

// SQLite checks the count before it calls a registered function; this guards direct calls.
bool HasArguments(sqlite3_context *context, int argumentCount, int expected, const char *message) {
    if (argumentCount == expected)
        return true;
    ::sqlite3_result_error(context, message, -1);
    return false;
}

// An integer argument as a 32-bit value: NULL is 0, text is read as a number, larger values keep
// their low 32 bits (so a code stored sign-extended or unsigned reads the same).
uint32_t CodeArgument(sqlite3_value *value) { return static_cast<uint32_t>(::sqlite3_value_int(value)); }

TMetadataKeyFacts KeyArgument(sqlite3_value *value) { return FindKeyById(CodeArgument(value)); }

// SQLITE_DETERMINISTIC lets SQLite evaluate a call once and reuse the answer, so equal arguments
// must give equal results. For the metadata functions this holds as long as the lookup is not
// replaced.
constexpr int kDeterministicUtf8 = SQLITE_UTF8 | SQLITE_DETERMINISTIC;

struct TFunctionEntry {
    const char *mName;
    int mArgumentCount;
    void (*mFunction)(sqlite3_context *, int, sqlite3_value **);
};

} // namespace

// The two stores are separate: a query running at the same moment may see the new id lookup with
// the old name lookup. A null member switches that lookup off.
void SSetMetadataKeyLookup(const TMetadataKeyLookup &lookup) noexcept {
    FindByIdHook().store(lookup.mFindById, std::memory_order_release);
    FindByNameHook().store(lookup.mFindByName, std::memory_order_release);
}

void SSqlStr2Fourcc(sqlite3_context *context, int argumentCount, sqlite3_value **arguments) {
    if (!HasArguments(context, argumentCount, 1, kWrongArgumentCount))
        return;
    // The text first: its byte count is only defined once SQLite has converted the value.
    const unsigned char *text = ::sqlite3_value_text(arguments[0]);
    const int length = ::sqlite3_value_bytes(arguments[0]);
    // Bytes are counted, not characters: an accented letter takes two or more in UTF-8, so four
    // characters with one of them are refused. NULL has length 0 and fails here as well.
    if (length != 4) {
        ::sqlite3_result_error(context, "argument must be a 4-char long string", -1);
        return;
    }
    if (text == nullptr) {
        ::sqlite3_result_error_nomem(context);
        return;
    }
    // The first byte goes highest: 'plug' is 70 6C 75 67 in hex and gives 0x706C7567. A first byte
    // of 0x80 or more makes the stored integer negative.
    const uint32_t code =
        (uint32_t(text[0]) << 24) | (uint32_t(text[1]) << 16) | (uint32_t(text[2]) << 8) | uint32_t(text[3]);
    ::sqlite3_result_int(context, static_cast<int32_t>(code));
}

void SSqlFourcc2Str(sqlite3_context *context, int argumentCount, sqlite3_value **arguments) {
    if (!HasArguments(context, argumentCount, 1, kWrongArgumentCount))
        return;
    const uint32_t code = CodeArgument(arguments[0]);
    char text[4];
    for (int i = 0; i < 4; ++i) {
        // Shifts of 24, 16, 8 and 0 take the bytes from the highest down. Those outside 0x20 to
        // 0x7F become blanks, so the result keeps four characters; 0, or NULL read as 0, gives
        // four blanks.
        const unsigned byte = (code >> (24 - 8 * i)) & 0xFF;
        text[i] = byte >= 0x20 && byte <= 0x7F ? static_cast<char>(byte) : ' ';
    }
    ::sqlite3_result_text(context, text, 4, SQLITE_TRANSIENT);
}

void SSqlMetadataKeyId(sqlite3_context *context, int argumentCount, sqlite3_value **arguments) {
    if (!HasArguments(context, argumentCount, 1, kWrongArgumentCount))
        return;
    // NULL in gives NULL out, and so does an unknown name further down, because no result is set.
    // With NULL handled here, a null text pointer below means that the conversion ran out of
    // memory.
    if (::sqlite3_value_type(arguments[0]) == SQLITE_NULL)
        return;
    const auto *text = reinterpret_cast<const char *>(::sqlite3_value_text(arguments[0]));
    if (text == nullptr) {
        ::sqlite3_result_error_nomem(context);
        return;
    }
    const auto length = static_cast<size_t>(::sqlite3_value_bytes(arguments[0]));
    const TMetadataKeyFacts key = FindKeyByName(std::string_view(text, length));
    if (!key.IsUnknown())
        ::sqlite3_result_int(context, static_cast<int32_t>(key.mKeyId));
}

// An unknown key gives empty text, while a known key whose value type is neither 0 nor 1 gives
// NULL, so a query can tell the two apart.
void SSqlMetadataKeyType(sqlite3_context *context, int argumentCount, sqlite3_value **arguments) {
    if (!HasArguments(context, argumentCount, 1, kWrongArgumentCount))
        return;
    const TMetadataKeyFacts key = KeyArgument(arguments[0]);
    if (key.IsUnknown())
        ::sqlite3_result_text(context, "", 0, SQLITE_STATIC);
    else if (key.mValueType == 0)
        ::sqlite3_result_text(context, "int", -1, SQLITE_STATIC);
    else if (key.mValueType == 1)
        ::sqlite3_result_text(context, "string", -1, SQLITE_STATIC);
}

void SSqlMetadataKeyName(sqlite3_context *context, int argumentCount, sqlite3_value **arguments) {
    if (!HasArguments(context, argumentCount, 1, kWrongArgumentCount))
        return;
    const TMetadataKeyFacts key = KeyArgument(arguments[0]);
    if (key.IsUnknown()) {
        ::sqlite3_result_text(context, "", 0, SQLITE_STATIC);
        return;
    }
    // Copied: the lookup promises the name only for the duration of the call.
    ::sqlite3_result_text(context, key.mName.data(), static_cast<int>(key.mName.size()), SQLITE_TRANSIENT);
}

void SSqlMetadataKeyIsTransient(sqlite3_context *context, int argumentCount, sqlite3_value **arguments) {
    if (!HasArguments(context, argumentCount, 1, kWrongArgumentCount))
        return;
    const TMetadataKeyFacts key = KeyArgument(arguments[0]);
    ::sqlite3_result_int(context, !key.IsUnknown() && key.mTransient ? 1 : 0);
}

// SQLite passes lengths in bytes, and the texts need not end in a zero. An index that uses the
// collation is stored in its order, so a changed comparison would no longer fit indices already
// written.
int SSqlCmpLogical(void *userData, int firstLength, const void *first, int secondLength, const void *second) {
    return zorvant::string::compare_logical_collation(userData, firstLength, first, secondLength, second);
}

void SSqlSortingWeightDefault(sqlite3_context *context, int argumentCount, sqlite3_value **arguments) {
    if (!HasArguments(context, argumentCount, 2, "wrong number of arguments (2 expected)"))
        return;
    // The subtype is part of the call so that all three weights are called alike; it does not count.
    ::sqlite3_result_int(context, AFileTypes::GetSortingWeight(CodeArgument(arguments[0])));
}

// With 'xgr-' and 'drdp' as codes the answer is 7; with NULL as the subtype, which is read as 0,
// it is 11.
void SSqlSortingWeightDrumsLabel(sqlite3_context *context, int argumentCount, sqlite3_value **arguments) {
    if (!HasArguments(context, argumentCount, 2, "wrong number of arguments (2 expected)"))
        return;
    ::sqlite3_result_int(
        context, AFileTypes::GetSortingWeightForDrumsLabel(CodeArgument(arguments[0]), CodeArgument(arguments[1])));
}

void SSqlSortingWeightVexaLabel(sqlite3_context *context, int argumentCount, sqlite3_value **arguments) {
    if (!HasArguments(context, argumentCount, 2, "wrong number of arguments (2 expected)"))
        return;
    ::sqlite3_result_int(
        context, AFileTypes::GetSortingWeightForVexaLabel(CodeArgument(arguments[0]), CodeArgument(arguments[1])));
}

// The third argument is the device architecture: 8 with 'plug' gives "VST". NULL is read as 0,
// matches no architecture and leaves the table's name; an id in no row gives empty text, not NULL.
void SSqlFileTypeShortName(sqlite3_context *context, int argumentCount, sqlite3_value **arguments) {
    if (!HasArguments(context, argumentCount, 3, kWrongArgumentCount))
        return;
    const char *name = AFileTypes::GetDisplayShortName(CodeArgument(arguments[0]), CodeArgument(arguments[1]),
                                                       ::sqlite3_value_int(arguments[2]));
    ::sqlite3_result_text(context, name, -1, SQLITE_TRANSIENT);
}

int SRegisterLibrarySqlFunctions(sqlite3 *connection) {
    if (connection == nullptr)
        return SQLITE_MISUSE;
    static constexpr TFunctionEntry kBeforeCollation[] = {
        {"str2fourcc", 1, &SSqlStr2Fourcc},           {"fourcc2str", 1, &SSqlFourcc2Str},
        {"metadatakeyid", 1, &SSqlMetadataKeyId},     {"metadatakeytype", 1, &SSqlMetadataKeyType},
        {"metadatakeyname", 1, &SSqlMetadataKeyName}, {"metadatakeyistransient", 1, &SSqlMetadataKeyIsTransient},
    };
    static constexpr TFunctionEntry kAfterCollation[] = {
        {"sortingWeight_default", 2, &SSqlSortingWeightDefault},
        {"sortingWeight_drumsLabel", 2, &SSqlSortingWeightDrumsLabel},
        {"sortingWeight_vexaLabel", 2, &SSqlSortingWeightVexaLabel},
        {"fileTypeShortName", 3, &SSqlFileTypeShortName},
    };
    // Every registration is made even after one fails, and the first failure is the answer: a
    // connection without some of the functions must not be reported as ready.
    int result = SQLITE_OK;
    // Keeps the first failure: a 5 followed by successes or other codes is still returned as 5.
    const auto note = [&result](int code) {
        if (result == SQLITE_OK)
            result = code;
    };
    const auto add = [&](const TFunctionEntry &entry) {
        note(::sqlite3_create_function(connection, entry.mName, entry.mArgumentCount, kDeterministicUtf8, nullptr,
                                       entry.mFunction, nullptr, nullptr));
    };
    for (const TFunctionEntry &entry : kBeforeCollation)
        add(entry);
    note(::sqlite3_create_collation(connection, "cmp_logical", SQLITE_UTF8, nullptr, &SSqlCmpLogical));
    for (const TFunctionEntry &entry : kAfterCollation)
        add(entry);
    return result;
}
