/*
 * Turns document values into UTF-8 or UTF-16 text and parses them back. Values to write become
 * units, which AppendUnit encodes for the device. Reading climbs from ReadBytes through ReadChar,
 * ReadLine and NextChar to NextToken, which leaves one pending token for the Read overloads to
 * peek at and take. Both directions share the encoding, the byte order and the block depth:
 * writing indents by the depth, while reading counts unquoted braces in it.
 */
#include "document/ATextStream.h"

#include "shared/base/TException.h"
#include "shared/base/TText.h"

#include "document/BaseTypes.h"
#include "document/SThrowDocumentError.h"
#include "document/SWordedText.h"
#include "document/TDocumentNestingScope.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

} // namespace

void ATextStream::SetDevice(TPtr<AStreamDevice> device) {
    // Setting the current device again must not lose the rest of the line already taken from it,
    // nor a pending token.
    if (device == mDevice)
        return;
    mDevice = std::move(device);
    mLinesRead = 0;
    mColumn = 0;
    // The line of the previous device would otherwise be read again from its start.
    mLine = TString();
    mTokenPending = false;
    mDelimiterPutBack = false;
    mAtEnd = false;
    mEncoding = kEncodingNone;
    mCharPutBack = false;
    if (mDevice && mDevice->IsWritable() && !mDevice->IsReadable())
        SetUtf8();
}

// Writing.

void ATextStream::AppendUnit(std::string &bytes, char16_t unit) const {
    // Without a chosen encoding neither branch applies and nothing is appended, so callers have to
    // settle the encoding first.
    if (mEncoding == kEncodingUtf8) {
        // Unit by unit: the two units of a surrogate pair become two 3-byte sequences.
        if (unit < 0x80) {
            bytes.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (unit >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            // Splits the 16 bits into 4, 6 and 6: 0x20AC becomes E2 82 AC.
            bytes.push_back(static_cast<char>(0xE0 | (unit >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    } else if (mEncoding == kEncodingUtf16) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        // A nonzero swap puts the high byte first, so 0x0041 is stored as 00 41; ReadChar undoes
        // this with the same flag.
        if (mSwap != 0) {
            bytes.push_back(high);
            bytes.push_back(low);
        } else {
            bytes.push_back(low);
            bytes.push_back(high);
        }
    }
}

// A stream on a device open for reading as well has no encoding until its reader finds one; a write
// before that takes UTF-8, which the reader also decodes when no encoding is chosen.
void ATextStream::ChooseEncodingToWrite() noexcept {
    if (mEncoding == kEncodingNone)
        SetUtf8();
}

void ATextStream::WriteUnits(const char16_t *units, std::int32_t count) {
    if (count <= 0)
        return;
    ChooseEncodingToWrite();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(count) * 2);
    for (std::int32_t i = 0; i < count; ++i) {
        // Text can never break a line by itself: real line ends come from WriteNewline alone,
        // which the line-based reader depends on.
        if (units[i] == kLineFeed) {
            AppendUnit(bytes, u'\\');
            AppendUnit(bytes, u'n');
        } else {
            AppendUnit(bytes, units[i]);
        }
    }
    Device()->Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

void ATextStream::WriteUnitIn(std::int32_t encoding, char16_t unit) {
    std::string bytes;
    // AppendUnit looks at the member, so the encoding is swapped in for this one unit and put back
    // before the device is written to. The unit goes out as it is, without the line feed escape of
    // WriteUnits.
    const std::int32_t own = std::exchange(mEncoding, encoding);
    AppendUnit(bytes, unit);
    mEncoding = own;
    Device()->Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

void ATextStream::WriteUtf8Char(char16_t unit) { WriteUnitIn(kEncodingUtf8, unit); }

void ATextStream::WriteUtf16Unit(char16_t unit) { WriteUnitIn(kEncodingUtf16, unit); }

void ATextStream::WriteText(const TString &text) { WriteUnits(text.Data(), text.Length()); }

void ATextStream::WriteAscii(const char *text) { WriteText(TString(text)); }

void ATextStream::WriteByteOrderMark() {
    // The mark has to match the text that follows, so the encoding is settled before it is
    // written.
    ChooseEncodingToWrite();
    if (mEncoding == kEncodingUtf8)
        Device()->WriteUtf8Bom();
    else if (mEncoding == kEncodingUtf16)
        Device()->WriteUtf16Bom(mSwap != 0);
}

void ATextStream::WriteNewline() {
    ChooseEncodingToWrite();
    // Does not go through WriteUnits, which would turn the line feed into a backslash and an n
    // instead of ending the line.
    std::string bytes;
    AppendUnit(bytes, kCarriageReturn);
    AppendUnit(bytes, kLineFeed);
    Device()->Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

void ATextStream::WriteIndent() {
    for (int level = 0; level < mDepth; ++level)
        WriteAscii("  ");
}

void ATextStream::Dedent() {
    // Serves the writer's CloseBlock and the reader's closing braces alike; the depth never drops
    // below 0 here, and one brace too many is a syntax error.
    if (mDepth <= 0) {
        TString detail("Parse error at ");
        detail.AppendInt64(mLinesRead + 1);
        detail += ": Too many closing brackets";
        ThrowSyntaxError(detail);
    }
    --mDepth;
}

void ATextStream::OpenBlock() {
    WriteNewline();
    // The brace is indented at the outer depth and the depth raised only afterwards. At depth 1
    // the brace follows two spaces and the members inside follow four.
    WriteIndent();
    WriteAscii("{");
    ++mDepth;
    WriteNewline();
}

std::int32_t ATextStream::BracesOfValue(std::int32_t baseTypeId) noexcept {
    // The result is how deep the braces of the value's text nest, not how many there are: a
    // rectangle has one pair around the pairs of its two points, hence 2. Arrays are recognised by
    // an unbroken id range, so an id placed between kArray8 and kArrayBool counts as an array.
    if (baseTypeId == NBaseTypeId::kPoint)
        return 1;
    if (baseTypeId == NBaseTypeId::kRect)
        return 2;
    return baseTypeId >= NBaseTypeId::kArray8 && baseTypeId <= NBaseTypeId::kArrayBool ? 1 : 0;
}

void ATextStream::CloseBlock() {
    // Lowers the depth before indenting, so the closing brace lines up with the one OpenBlock
    // wrote.
    Dedent();
    WriteIndent();
    WriteAscii("}");
}

// ReadMemberHead takes the type and the name back as two successive tokens, so the order here is
// part of the format.
void ATextStream::WriteMemberHead(const TClassId &type, const TString &name) {
    WriteIndent();
    Write(type);
    WriteSeparator();
    WriteText(name);
}

void ATextStream::WriteIndentedClassId(const TClassId &type) {
    WriteIndent();
    Write(type);
}

void ATextStream::EndMember() {
    WriteAscii(";");
    WriteNewline();
}

// The empty class id has no name to write; as an empty quoted text it reads back as itself.
void ATextStream::Write(const TClassId &value) {
    CheckClassNameToWrite(value);
    if (value.Name().IsEmpty())
        return WriteAscii("\"\"");
    WriteText(value.Name());
}

// Every unit that ends a line for the reader is escaped, or the string would end up split across
// lines and lose it: a line feed as "\n" (WriteUnits), a carriage return as "\r", the line and
// paragraph separators as "\u" and four hex digits. So is a 0 unit, at which the reader's line, a
// TString, would end.
void ATextStream::Write(const TString &value) {
    TStringBuilder quoted;
    quoted.AppendChar(u'"');
    for (const char16_t unit : value.View()) {
        if (unit == kCarriageReturn) {
            quoted.AppendChar(u'\\');
            quoted.AppendChar(u'r');
            continue;
        }
        if (unit == kLineSeparator || unit == kParagraphSeparator || unit == 0) {
            quoted.AppendChar(u'\\');
            quoted.AppendChar(u'u');
            // Four bits at a time from the top: 0x2029 gives the digits 2, 0, 2 and 9.
            for (int shift = 12; shift >= 0; shift -= 4)
                quoted.AppendChar(static_cast<char16_t>(u"0123456789ABCDEF"[(unit >> shift) & 0xF]));
            continue;
        }
        // The two units with a meaning inside quotes get a backslash, so a"b is stored as "a\"b".
        if (unit == u'\\' || unit == u'"')
            quoted.AppendChar(u'\\');
        // A line feed is added unescaped; WriteUnits replaces it after this loop, so the backslash
        // it brings is not doubled.
        quoted.AppendChar(unit);
    }
    quoted.AppendChar(u'"');
    WriteUnits(quoted.Data(), quoted.Length());
}

void ATextStream::Write(const TBasicPoint<int> &value) {
    WriteAscii("{ ");
    Write(value.mX);
    WriteSeparator();
    Write(value.mY);
    WriteAscii(" }");
}

void ATextStream::Write(const TBasicRect<int> &value) {
    WriteAscii("{ ");
    // The point serves as a mere pair: its mX carries the top and its mY the left. The stored
    // order is therefore top, left, bottom, right.
    Write(TBasicPoint<int>{value.mTop, value.mLeft});
    WriteSeparator();
    Write(TBasicPoint<int>{value.mBottom, value.mRight});
    WriteAscii(" }");
}

// Stored as a number, so u'A' becomes 65 and no character needs quoting or escaping.
void ATextStream::Write(char16_t value) { Write(static_cast<int>(value)); }

// The shortest text that reads back to the same bits; "%g" kept six digits. Every reader of the
// older form reads it, as it is still a plain decimal or exponent number ("inf" and "nan" as before).
template <class T> void ATextStream::WriteShortest(T value) {
    // Minus zero is whole too, but as "0" it would come back without its sign.
    if (value == std::floor(value) && value >= -1073741824.0 && value <= 1073741823.0 && !std::signbit(value))
        return Write(static_cast<int>(value));
    // The shortest form of a double takes at most 24 characters, so the buffer leaves room for the
    // closing 0, which to_chars does not write.
    char text[64];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    *written.ptr = 0;
    WriteAscii(text);
}

void ATextStream::Write(double value) { WriteShortest(value); }

// The value stays a float up to to_chars: 0.1f gives "0.1", while the same value widened to double
// would give "0.10000000149011612".
void ATextStream::Write(float value) { WriteShortest(value); }

void ATextStream::Write(long long value) { WriteText(TString::FromInt64(value)); }

void ATextStream::Write(int value) { WriteText(TString::FromInt(value)); }

void ATextStream::Write(bool value) { WriteAscii(value ? "true" : "false"); }

// Reading.

bool ATextStream::ReadBytes(std::int32_t count, void *buffer) {
    if (!mDevice)
        return false;
    std::int32_t got = 0;
    // A partial read counts as failure, so a character cut off by the end of the device is not
    // decoded from leftover buffer contents.
    return mDevice->Read(buffer, count, &got) && got == count;
}

bool ATextStream::ReadChar(char16_t &unit) {
    if (mEncoding == kEncodingUtf16) {
        std::uint8_t bytes[2];
        if (!ReadBytes(2, bytes))
            return false;
        unit = mSwap != 0 ? static_cast<char16_t>(bytes[0] << 8 | bytes[1])
                          : static_cast<char16_t>(bytes[1] << 8 | bytes[0]);
        return true;
    }
    // Everything but UTF-16 is decoded as UTF-8, including a stream whose encoding has not been
    // chosen.
    std::uint8_t lead = 0;
    if (!ReadBytes(1, &lead))
        return false;
    if (lead < 0x80) {
        unit = lead;
        return true;
    }
    // The lead byte alone tells how many bytes follow. The longer forms are recognised too, so
    // that their bytes are consumed and the next character starts at the right place.
    std::int32_t more = 0;
    if (lead >= 0xC0 && lead < 0xE0)
        more = 1;
    else if (lead >= 0xE0 && lead < 0xF0)
        more = 2;
    else if (lead >= 0xF0 && lead < 0xF8)
        more = 3;
    else if (lead >= 0xF8 && lead < 0xFC)
        more = 4;
    else if (lead >= 0xFC && lead < 0xFE)
        more = 5;
    else
        return false;
    std::uint8_t rest[5];
    if (!ReadBytes(more, rest))
        return false;
    if (more == 1) {
        unit = static_cast<char16_t>((lead & 0x1F) << 6 | (rest[0] & 0x3F));
    } else if (more == 2) {
        // The reverse of AppendUnit: E2 82 AC gives 2 << 12, 2 << 6 and 0x2C, together 0x20AC.
        unit = static_cast<char16_t>((lead & 0x0F) << 12 | (rest[0] & 0x3F) << 6 | (rest[1] & 0x3F));
    } else {
        // Beyond the 16-bit units.
        unit = u'?';
    }
    return true;
}

bool ATextStream::ReadLine(TString &line) {
    TStringBuilder units;
    char16_t unit = 0;
    while (true) {
        // A unit read while looking past a carriage return comes before anything new from the
        // device.
        if (mCharPutBack) {
            mCharPutBack = false;
            unit = mPutBackChar;
        } else if (!ReadChar(unit)) {
            break;
        }
        if (unit == kLineFeed || unit == kLineSeparator || unit == kParagraphSeparator) {
            line = units.ToString();
            return true;
        }
        if (unit == kCarriageReturn) {
            // A carriage return ends the line with or without a line feed behind it, which only
            // the next unit can tell. A line feed is swallowed as part of the same line end; any
            // other unit belongs to the next line and is kept for it.
            char16_t next = 0;
            if (ReadChar(next) && next != kLineFeed) {
                mPutBackChar = next;
                mCharPutBack = true;
            }
            line = units.ToString();
            return true;
        }
        units.AppendChar(unit);
    }
    // A last line without a line end still counts. False means that the input ended with nothing
    // collected, which NextChar takes as the end of the document.
    if (units.Length() == 0)
        return false;
    line = units.ToString();
    return true;
}

void ATextStream::NextChar() {
    if (mColumn >= mLine.Length()) {
        TString line;
        // Empty lines are skipped but counted, so line numbers stay right and the access below has
        // a unit to fetch.
        do {
            if (!ReadLine(line)) {
                mAtEnd = true;
                return;
            }
            ++mLinesRead;
        } while (line.IsEmpty());
        mLine = std::move(line);
        mColumn = 0;
    }
    mChar = mLine.At(mColumn++);
    // Every unit fetched lands in the token at once; NextToken removes those that do not belong to
    // it, such as quotes and the blank after a word.
    mToken.AppendChar(mChar);
}

char16_t ATextStream::TakeEscapedUnit() {
    // The caller has removed the backslash and made sure that a unit is left on the line.
    const char16_t escaped = mLine.At(mColumn++);
    if (escaped == u'n')
        return kLineFeed;
    if (escaped == u'r')
        return kCarriageReturn;
    // Needs all four digits on the current line; otherwise the u stands for itself.
    if (escaped == u'u' && mColumn + 4 <= mLine.Length()) {
        char16_t unit = 0;
        for (std::int32_t i = 0; i < 4; ++i) {
            const char16_t digit = mLine.At(mColumn + i);
            std::int32_t value = -1;
            if (digit >= u'0' && digit <= u'9')
                value = digit - u'0';
            else if (digit >= u'A' && digit <= u'F')
                value = digit - u'A' + 10;
            else if (digit >= u'a' && digit <= u'f')
                value = digit - u'a' + 10;
            if (value < 0)
                return escaped;
            unit = static_cast<char16_t>(unit << 4 | value);
        }
        mColumn += 4;
        return unit;
    }
    // Any other unit stands for itself, which undoes the escapes of the quote and the backslash.
    return escaped;
}

void ATextStream::NextToken() {
    bool quoted = false;
    // A delimiter that ended the previous token is a token of its own: "Dir;" gives "Dir" first
    // and ";" on the next call.
    if (mDelimiterPutBack) {
        mDelimiterPutBack = false;
        mToken.Clear();
        mToken.AppendChar(mPutBackDelimiter);
    } else {
        do {
            mToken.Clear();
            NextChar();
            if (mAtEnd)
                return;
        } while (IsBlank());
        if (mChar == u'"') {
            mToken.Clear();
            quoted = true;
            while (true) {
                NextChar();
                // Input that ends inside a token returns without marking a token as pending, and
                // PeekToken then raises the error.
                if (mAtEnd)
                    return;
                if (mChar == u'\\') {
                    // Drops the backslash that NextChar added. The escaped unit is appended
                    // without passing the quote test, so an escaped quote does not end the string.
                    mToken.RemoveLast();
                    if (mColumn < mLine.Length())
                        mToken.AppendChar(TakeEscapedUnit());
                } else if (mChar == u'"') {
                    mToken.RemoveLast();
                    break;
                }
            }
        } else if (!IsDelimiter()) {
            while (true) {
                NextChar();
                if (mAtEnd)
                    return;
                if (IsBlank()) {
                    mToken.RemoveLast();
                    break;
                }
                if (IsDelimiter()) {
                    mToken.RemoveLast();
                    mPutBackDelimiter = mChar;
                    mDelimiterPutBack = true;
                    break;
                }
            }
        }
    }
    // Braces inside a quoted string are text, not blocks.
    mTokenQuoted = quoted;
    // The depth changes when a brace is scanned, not when it is consumed, so a mere peek at a
    // brace already moves it.
    if (!quoted && mToken.Length() == 1 && mToken.Data()[0] == u'{') {
        // Checked before the depth is raised, so nesting stops at the limit itself and deeply
        // nested input cannot drive it further.
        if (mDepth >= kMaxDocumentNesting)
            SThrowDocumentErrorAt(Device(), SDocumentNestingError());
        ++mDepth;
    } else if (!quoted && mToken.Length() == 1 && mToken.Data()[0] == u'}') {
        Dedent();
    }
    mTokenPending = true;
}

TString ATextStream::PeekToken() {
    // Repeated peeks return the same token until it is consumed; the stream scans no further in
    // between.
    if (!mTokenPending) {
        NextToken();
        if (mAtEnd)
            ThrowSyntaxError(TString("Unexpected end of file."));
    }
    // A "\u0000" escape puts a 0 unit into a quoted string, which the token keeps; building a TString
    // from units would end it there.
    TString token;
    const std::int32_t length = mToken.Length();
    if (length > 0) {
        // The size is in bytes, with two for the closing 0 unit: 5 units take 12 bytes.
        char16_t *units = token.AllocateBuffer(2 * length + 2);
        std::memcpy(units, mToken.Data(), static_cast<std::size_t>(length) * 2);
        units[length] = 0;
    }
    return token;
}

TString ATextStream::TakeToken() {
    TString token = PeekToken();
    ConsumeToken();
    return token;
}

bool ATextStream::IsDelimiterToken(char16_t delimiter) {
    const TString token = PeekToken();
    // The quoted flag tells a string that consists of ";" from the delimiter itself.
    return !mTokenQuoted && token.Length() == 1 && token.At(0) == delimiter;
}

// Every expected text is a delimiter, which a quoted string never is.
void ATextStream::Expect(const TString &text) {
    const TString token = PeekToken();
    if (token != text || mTokenQuoted)
        ThrowSyntaxError(TText::Format(TText("Parse error at $1: Encountered \"$2\"; expected \"$3\"."), PositionText(),
                                       token, text));
    ConsumeToken();
}

bool ATextStream::IsOpenBraceNext() { return IsDelimiterToken(u'{'); }

bool ATextStream::ConsumeCloseBrace() {
    // Nothing is consumed unless the brace is there, so a caller can test for the end of a block
    // before reading its next entry.
    if (!IsDelimiterToken(u'}'))
        return false;
    ConsumeToken();
    return true;
}

void ATextStream::SkipMember() {
    const int depth = mDepth;
    while (true) {
        // The token test has to come first, because scanning the token may change the depth.
        // Starting at depth 2, "{ a; };" goes to 3, passes over the inner semicolon, returns to 2
        // at the brace and ends at the last semicolon.
        const bool end = IsDelimiterToken(u';') && mDepth == depth;
        ConsumeToken();
        if (end)
            return;
    }
}

void ATextStream::ReadMemberHead(TClassId &type, TString &name) {
    Read(type);
    Read(name);
}

TString ATextStream::PositionText() {
    TString text("ln ");
    text.AppendInt64(Position());
    text += " col ";
    text.AppendInt(mColumn + 1);
    return text;
}

void ATextStream::ReadRaw(bool *values, int count) {
    for (int i = 0; i < count; ++i) {
        // A token that is no bool leaves the element alone, and the buffer is fresh.
        values[i] = false;
        Read(values[i]);
    }
}

void ATextStream::Read(TClassId &value) { value.Parse(TakeToken()); }

void ATextStream::Read(TBasicPoint<int> &value) {
    Expect(TString("{"));
    // The numbers are taken back to back, so what WriteSeparator puts between them has to count as
    // blank for NextToken.
    Read(value.mX);
    Read(value.mY);
    Expect(TString("}"));
}

void ATextStream::Read(TBasicRect<int> &value) {
    TBasicPoint<int> topLeft;
    TBasicPoint<int> bottomRight;
    Expect(TString("{"));
    Read(topLeft);
    Read(bottomRight);
    Expect(TString("}"));
    // Relies on the rectangle's fields being declared in the order top, left, bottom, right, in
    // which Write stores them.
    value = {topLeft.mX, topLeft.mY, bottomRight.mX, bottomRight.mY};
}

void ATextStream::Read(TString &value) { value = TakeToken(); }

void ATextStream::Read(char16_t &value) { value = static_cast<char16_t>(ReadIntToken()); }

void ATextStream::Read(double &value) { value = TakeToken().ToDouble(); }

void ATextStream::Read(float &value) { value = TakeToken().ToFloat(); }

void ATextStream::Read(unsigned long long &value) { value = TakeToken().ToUInt64(); }

void ATextStream::Read(long long &value) { value = TakeToken().ToInt64(); }

void ATextStream::Read(int &value) { value = ReadIntToken(); }

void ATextStream::Read(bool &value) {
    // Case does not matter, so "TRUE" is read as well. The token is used up even when it is
    // neither word.
    const TString token = TakeToken().ToLower();
    if (token == TString("true"))
        value = true;
    else if (token == TString("false"))
        value = false;
}

std::int64_t ATextStream::BytesLeft() {
    const std::int64_t deviceLeft = AStream::BytesLeft();
    if (deviceLeft < 0)
        return deviceLeft;
    // Whole lines are taken from the device ahead of the tokens, so an array on the current line
    // may already have left it. With 100 bytes on the device and column 10 of a 40-unit line the
    // result is 130, or 131 with a unit put back.
    return deviceLeft + (mLine.Length() - mColumn) + (mCharPutBack ? 1 : 0);
}

void ATextStream::ThrowSyntaxError(const TString &detail) {
    // Works without a device too; the message then has an empty path.
    const TString path = mDevice ? mDevice->PathText() : TString();
    throw TException(SWordedText(sErrorStreamSyntax, u"Syntax error in the document $1: $2"), path, detail);
}
