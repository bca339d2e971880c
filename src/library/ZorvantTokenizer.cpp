/*
 * Splits text for SQLite's FTS3 into overlapping tokens, so that a prefix search can match from a
 * sub-word onwards. OpenCursor binds a cursor to the input, and repeated Next calls yield one
 * token at a time until SQLITE_DONE. Next first finds a run of token bytes, then alternates
 * between the sub-word that PartEnd delimits and the remainder of the run from that same start.
 * Emit copies and folds the bytes into a buffer that the cursor owns and CloseCursor frees.
 */
#include "library/ZorvantTokenizer.h"

#include "shared/string/word_segmentation.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>

namespace {

// The tokenizer interface of SQLite's FTS3 extension, version 0, as that extension lays it out.
struct TTokenizer;
struct TTokenizerCursor;
// FTS3 calls through these pointers by position, so their order and signatures must stay as they
// are; version 0 ends at xNext.
struct TTokenizerModule {
    int mVersion;
    int (*xCreate)(int argc, const char *const *argv, TTokenizer **tokenizer);
    int (*xDestroy)(TTokenizer *tokenizer);
    int (*xOpen)(TTokenizer *tokenizer, const char *input, int bytes, TTokenizerCursor **cursor);
    int (*xClose)(TTokenizerCursor *cursor);
    int (*xNext)(TTokenizerCursor *cursor, const char **token, int *bytes, int *start, int *end, int *position);
};
struct TTokenizer {
    // Must stay the first member: FTS3 sets it after xCreate returns, which is why Create only
    // zeroes it.
    const TTokenizerModule *mModule;
};
struct TTokenizerCursor {
    TTokenizer *mTokenizer;
    // Borrowed, not copied: the text must outlive the cursor.
    const unsigned char *mInput;
    std::int32_t mLength;
    std::int32_t mTokenEnd;
    std::int32_t mPartStart;
    std::int32_t mPartEnd;
    std::int32_t mPosition;
    char *mBuffer;
    std::int32_t mCapacity;
    std::int32_t mState; // 0 scan, 1 part, 2 rest, 3 done
};

bool IsTokenByte(unsigned char c) {
    // 0x40 is '@', which thus counts as a token byte here and as a capital in IsUpperLike. The
    // bytes of multi-byte UTF-8 characters pass as well.
    return c == '#' || (c >= '0' && c <= '9') || (c >= 0x40 && c <= 0x5A) || (c >= 'a' && c <= 'z') || c >= 0x80;
}
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool IsUpperLike(unsigned char c) { return (c >= 0x40 && c <= 0x5A) || c == '#'; }
bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Decodes the code point that starts at `at`, reading no further than `end`; a malformed sequence
// yields its first byte.
char32_t Decode(const unsigned char *text, std::int32_t at, std::int32_t end) {
    const unsigned char lead = text[at];
    int extra = 0;
    char32_t value = lead;
    if (lead >= 0xF0 && lead <= 0xF7) {
        extra = 3;
        value = lead & 0x07;
    } else if (lead >= 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if (lead >= 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else {
        return lead;
    }
    if (lead > 0xF7)
        return lead;
    for (int i = 1; i <= extra; ++i) {
        if (at + i >= end || !IsContinuation(text[at + i]))
            return lead;
        // 0xC3 0xA9 starts with 3 and gives 3 * 64 + 0x29 = 0xE9.
        value = (value << 6) | (text[at + i] & 0x3F);
    }
    return value;
}

bool IsWordBreakAt(const unsigned char *t, std::int32_t i, std::int32_t e) {
    if (IsContinuation(t[i]))
        return false;
    std::int32_t lead = i - 1;
    while (lead >= 0 && IsContinuation(t[lead]))
        --lead;
    if (lead < 0)
        return false;
    if (!zorvant::string::is_word_boundary(Decode(t, lead, e), Decode(t, i, e)))
        return false;
    // A single digit stays with its neighbours.
    if (i == 1 && IsDigit(t[0]) && !IsDigit(t[1]))
        return false;
    // In "a4b" this test prevents a cut before the 4 and the next one a cut after it.
    if (i < e - 1 && !IsDigit(t[i - 1]) && IsDigit(t[i]) && !IsDigit(t[i + 1]))
        return false;
    if (i >= 2 && !IsDigit(t[i - 2]) && IsDigit(t[i - 1]) && !IsDigit(t[i]))
        return false;
    // t[i + 1] would lie outside the run here, so a last digit, as in "ab4", has its own test.
    if (i == e - 1 && !IsDigit(t[i - 1]) && IsDigit(t[i]))
        return false;
    return true;
}

// Returns the first cut after s, or e when there is none. "FooBar" is cut at 3, where a capital
// stands between two lower-case letters; the digit rules cut "TR808Kit" at 2, before two digits,
// and at 5, after two digits. The word segmentation is asked only where these rules find no cut.
std::int32_t PartEnd(const unsigned char *t, std::int32_t s, std::int32_t e) {
    for (std::int32_t i = s + 1; i < e; ++i) {
        if (i < e - 1 && IsUpperLike(t[i]) && IsLower(t[i - 1]) && IsLower(t[i + 1]))
            return i;
        if (i >= 2 && IsDigit(t[i - 2]) && IsDigit(t[i - 1]) && !IsDigit(t[i]))
            return i;
        if (i < e - 1 && !IsDigit(t[i - 1]) && IsDigit(t[i]) && IsDigit(t[i + 1]))
            return i;
        if (IsWordBreakAt(t, i, e))
            return i;
    }
    return e;
}

int Emit(TTokenizerCursor *c, std::int32_t start, std::int32_t end, const char **token, int *bytes, int *startOut,
         int *endOut, int *position) {
    const std::int32_t count = end - start;
    // If growing fails, the old buffer stays with the cursor and CloseCursor still frees it.
    if (c->mCapacity < count) {
        char *grown = static_cast<char *>(sqlite3_realloc(c->mBuffer, count + 20));
        if (grown == nullptr)
            return SQLITE_NOMEM;
        c->mBuffer = grown;
        c->mCapacity = count + 20;
    }
    for (std::int32_t k = 0; k < count; ++k) {
        unsigned char b = c->mInput[start + k];
        // Adding 0x20 takes 'A' (0x41) to 'a' (0x61). No letter yields a capital 'C', so the 'C'
        // for '#' stays apart from a folded c.
        if (b >= 0x40 && b <= 0x5A)
            b = static_cast<unsigned char>(b + 0x20);
        else if (b == '#')
            b = 'C';
        c->mBuffer[k] = static_cast<char>(b);
    }
    *token = c->mBuffer;
    *bytes = count;
    *startOut = start;
    *endOut = end;
    *position = c->mPosition++;
    return SQLITE_OK;
}

int Create(int, const char *const *, TTokenizer **tokenizer) {
    if (sqlite3_initialize() != SQLITE_OK)
        return SQLITE_NOMEM;
    auto *created = static_cast<TTokenizer *>(sqlite3_malloc(sizeof(TTokenizer)));
    if (created == nullptr)
        return SQLITE_NOMEM;
    std::memset(created, 0, sizeof(TTokenizer));
    *tokenizer = created;
    return SQLITE_OK;
}

int Destroy(TTokenizer *tokenizer) {
    sqlite3_free(tokenizer);
    return SQLITE_OK;
}

int OpenCursor(TTokenizer *, const char *input, int bytes, TTokenizerCursor **cursor) {
    auto *c = static_cast<TTokenizerCursor *>(sqlite3_malloc(sizeof(TTokenizerCursor)));
    if (c == nullptr)
        return SQLITE_NOMEM;
    // Zero is the scan state at offset 0, and a null mBuffer is valid for both sqlite3_realloc and
    // sqlite3_free.
    std::memset(c, 0, sizeof(TTokenizerCursor));
    c->mInput = reinterpret_cast<const unsigned char *>(input);
    if (input == nullptr)
        c->mLength = 0;
    else if (bytes < 0)
        c->mLength = static_cast<std::int32_t>(std::strlen(input));
    else
        c->mLength = bytes;
    *cursor = c;
    return SQLITE_OK;
}

int CloseCursor(TTokenizerCursor *cursor) {
    sqlite3_free(cursor->mBuffer);
    sqlite3_free(cursor);
    return SQLITE_OK;
}

// For "FooBar" the calls yield "foo", "foobar" and "bar" at positions 0, 1 and 2, then
// SQLITE_DONE, which further calls repeat.
int Next(TTokenizerCursor *c, const char **token, int *bytes, int *start, int *end, int *position) {
    const unsigned char *t = c->mInput;
    while (true) {
        switch (c->mState) {
        case 0: {
            std::int32_t i = c->mTokenEnd;
            while (i < c->mLength && !IsTokenByte(t[i]))
                ++i;
            std::int32_t j = i;
            while (j < c->mLength && IsTokenByte(t[j]))
                ++j;
            c->mTokenEnd = j;
            c->mPartStart = 0;
            c->mPartEnd = i;
            c->mState = j > i ? 1 : 3;
            break;
        }
        case 1: {
            const std::int32_t boundary = PartEnd(t, c->mPartEnd, c->mTokenEnd);
            c->mPartStart = c->mPartEnd;
            c->mPartEnd = boundary;
            // A part that reaches the end of the run equals its rest, so state 2 is skipped and no
            // duplicate is emitted.
            c->mState = boundary < c->mTokenEnd ? 2 : 0;
            return Emit(c, c->mPartStart, boundary, token, bytes, start, end, position);
        }
        case 2:
            c->mState = 1;
            return Emit(c, c->mPartStart, c->mTokenEnd, token, bytes, start, end, position);
        default:
            return SQLITE_DONE;
        }
    }
}

const TTokenizerModule kModule = {0, &Create, &Destroy, &OpenCursor, &CloseCursor, &Next};

} // namespace

const void *SZorvantTokenizerModule() { return &kModule; }
