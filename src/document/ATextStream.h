#pragma once
// ATextStream: the indented text form of the document streams, written in UTF-8 or UTF-16 and read
// back through a small tokenizer. A text document is a tree of member lines "Type Name = value;"
// inside brace blocks; the depth field is the indentation while writing and the brace nesting while
// reading.
//
// Reading runs in four layers: ReadChar (one unit from the device), ReadLine (units up to a line
// end), NextChar (the next unit of the non-empty lines, line ends being no characters) and NextToken
// (quoted strings, the delimiters ; = { } and bare words).

#include "document/AStream.h"
#include "shared/base/TStringBuilder.h"

#include <cstdint>
#include <string>

class ATextStream : public AStream {
public:
    enum : std::int32_t { kEncodingNone = 0, kEncodingUtf8 = 1, kEncodingUtf16 = 2 };

    ATextStream() = default;

    // A new device restarts reading: counts, flags and the encoding are cleared, and a device that
    // can only be written gets UTF-8. The same device again changes nothing.
    void SetDevice(TPtr<AStreamDevice> device) override;

    void ReadRaw(bool *values, int count) override;
    void ReadRaw(float *values, int count) override { ReadEach(values, count); }
    void ReadRaw(unsigned int *values, int count) override { ReadEach(values, count); }
    void ReadRaw(int *values, int count) override { ReadEach(values, count); }
    void ReadRaw(unsigned short *values, int count) override { ReadEach(values, count); }
    void ReadRaw(short *values, int count) override { ReadEach(values, count); }
    void ReadRaw(unsigned char *values, int count) override { ReadEach(values, count); }
    void ReadRaw(signed char *values, int count) override { ReadEach(values, count); }
    void Read(TArray<bool> &value) override { ReadBracedArray(value); }
    void Read(TArray<float> &value) override { ReadBracedArray(value); }
    void Read(TArray<unsigned int> &value) override { ReadBracedArray(value); }
    void Read(TArray<int> &value) override { ReadBracedArray(value); }
    void Read(TArray<unsigned short> &value) override { ReadBracedArray(value); }
    void Read(TArray<short> &value) override { ReadBracedArray(value); }
    void Read(TArray<unsigned char> &value) override { ReadBracedArray(value); }
    void Read(TArray<signed char> &value) override { ReadBracedArray(value); }
    void Read(TClassId &value) override;
    void Read(TBasicRect<int> &value) override;
    void Read(TBasicPoint<int> &value) override;
    void Read(TString &value) override;
    void Read(char16_t &value) override;
    // No number in the token gives the largest double.
    void Read(double &value) override;
    void Read(float &value) override;
    // The sign is skipped and ignored.
    void Read(unsigned long long &value) override;
    void Read(long long &value) override;
    void Read(int &value) override;
    // "true" or "false" in any case; another token leaves the value as it was.
    void Read(bool &value) override;
    // One line per element: indent, value, line end.
    void WriteRaw(const bool *values, int count) override { WriteEach(values, count); }
    void WriteRaw(const float *values, int count) override { WriteEach(values, count); }
    void WriteRaw(const unsigned int *values, int count) override { WriteEach(values, count); }
    void WriteRaw(const int *values, int count) override { WriteEach(values, count); }
    void WriteRaw(const unsigned short *values, int count) override { WriteEach(values, count); }
    void WriteRaw(const short *values, int count) override { WriteEach(values, count); }
    void WriteRaw(const unsigned char *values, int count) override { WriteEach(values, count); }
    void WriteRaw(const signed char *values, int count) override { WriteEach(values, count); }
    void Write(const TArray<bool> &value) override { WriteBracedArray(value); }
    void Write(const TArray<float> &value) override { WriteBracedArray(value); }
    void Write(const TArray<unsigned int> &value) override { WriteBracedArray(value); }
    void Write(const TArray<int> &value) override { WriteBracedArray(value); }
    void Write(const TArray<unsigned short> &value) override { WriteBracedArray(value); }
    void Write(const TArray<short> &value) override { WriteBracedArray(value); }
    void Write(const TArray<unsigned char> &value) override { WriteBracedArray(value); }
    void Write(const TArray<signed char> &value) override { WriteBracedArray(value); }
    // The class name, unquoted; the empty class id as "". A name its reader would refuse is a
    // document error.
    void Write(const TClassId &value) override;
    void Write(const TBasicRect<int> &value) override;
    // Quoted, with backslashes doubled, quotes escaped and line ends written as escapes.
    void Write(const TString &value) override;
    void Write(const TBasicPoint<int> &value) override;
    void Write(char16_t value) override;
    // Whole values of the 31-bit range as integers, others as the shortest text that reads back to
    // the same value.
    void Write(double value) override;
    void Write(float value) override;
    void Write(long long value) override;
    void Write(int value) override;
    void Write(bool value) override;
    // Lines read + 1.
    long long Position() override { return mLinesRead + 1; }
    // The device's bytes left and the characters of the current line not yet taken.
    std::int64_t BytesLeft() override;

    void SetUtf8() noexcept {
        mEncoding = kEncodingUtf8;
        mSwap = 0;
    }
    void SetUtf16(bool bigEndian) noexcept {
        mEncoding = kEncodingUtf16;
        mSwap = bigEndian ? 1 : 0;
    }
    // Every write in a stream with no encoding chosen first chooses UTF-8.
    void WriteByteOrderMark();
    // In the stream's encoding; a line feed becomes the two characters "\n".
    void WriteText(const TString &text);
    void WriteNewline();
    void WriteIndent();
    // Depth - 1; below 0 is the bracket error.
    void Dedent();
    void OpenBlock();
    void CloseBlock();
    // The braces a base value of that id opens when written: a point 1, a rectangle 2, an array 1.
    static std::int32_t BracesOfValue(std::int32_t baseTypeId) noexcept;
    void WriteMemberHead(const TClassId &type, const TString &name);
    void WriteIndentedClassId(const TClassId &type);
    void WriteAssign() { WriteAscii(" ="); }
    void WriteSeparator() { WriteAscii(" "); }
    void EndMember();

    // The current token, reading the next one first when none is pending. "Unexpected end of file."
    // when the input is exhausted.
    TString PeekToken();
    void ConsumeToken() noexcept { mTokenPending = false; }
    // The next token must be the text; it is consumed. Another token stays pending and is reported.
    void Expect(const TString &text);
    bool IsOpenBraceNext();
    bool ConsumeCloseBrace();
    // Consumes tokens up to and including the first ";" at the depth at which it started.
    void SkipMember();
    void ReadMemberHead(TClassId &type, TString &name);
    // "ln " line " col " column, for messages.
    TString PositionText();

    // A line without its line end; false when the input is exhausted without a unit.
    bool ReadLine(TString &line);
    void NextChar();
    void NextToken();
    // One unit in the stream's encoding; false when none came.
    bool ReadChar(char16_t &unit);
    void WriteUtf8Char(char16_t unit);
    void WriteUtf16Unit(char16_t unit);
    bool IsBlank() const noexcept { return mChar == u' ' || mChar == u'\t'; }
    bool IsDelimiter() const noexcept { return mChar == u';' || mChar == u'=' || mChar == u'{' || mChar == u'}'; }
    // True when all count bytes came.
    bool ReadBytes(std::int32_t count, void *buffer);

    bool WriteIds() const noexcept { return mWriteIds; }
    void SetWriteIds(bool writeIds) noexcept { mWriteIds = writeIds; }
    void SetDepth(int depth) noexcept { mDepth = depth; }
    std::int32_t Encoding() const noexcept { return mEncoding; }
    long long LinesRead() const noexcept { return mLinesRead; }

private:
    void ChooseEncodingToWrite() noexcept;
    template <class T> void ReadEach(T *values, int count) {
        for (int i = 0; i < count; ++i)
            ReadElement(values[i]);
    }
    template <class T> void WriteEach(const T *values, int count) {
        for (int i = 0; i < count; ++i) {
            WriteIndent();
            WriteElement(values[i]);
            WriteNewline();
        }
    }
    // A text element takes at least one character, whatever its width.
    template <class T> void ReadBracedArray(TArray<T> &array) {
        int count = 0;
        Read(count);
        Expect(TString("{"));
        if (count > 0)
            ReadArrayElements(array, count, 1);
        else
            array.Clear();
        Expect(TString("}"));
    }
    template <class T> void WriteBracedArray(const TArray<T> &array) {
        Write(array.Size());
        OpenBlock();
        if (array.Size() > 0)
            WriteRaw(array.Data(), array.Size());
        CloseBlock();
    }

    // The raw-array elements: each as a single value of its width.
    void ReadElement(float &value) { Read(value); }
    void ReadElement(unsigned int &value) { value = static_cast<unsigned int>(ReadIntToken()); }
    void ReadElement(int &value) { value = ReadIntToken(); }
    void ReadElement(unsigned short &value) { value = static_cast<unsigned short>(ReadIntToken()); }
    void ReadElement(short &value) { value = static_cast<short>(ReadIntToken()); }
    void ReadElement(unsigned char &value) { value = static_cast<unsigned char>(ReadIntToken()); }
    void ReadElement(signed char &value) { value = static_cast<signed char>(ReadIntToken()); }
    void WriteElement(bool value) { Write(value); }
    void WriteElement(float value) { Write(value); }
    void WriteElement(unsigned int value) { Write(static_cast<int>(value)); }
    void WriteElement(int value) { Write(value); }
    void WriteElement(unsigned short value) { Write(static_cast<int>(value)); }
    void WriteElement(short value) { Write(static_cast<int>(value)); }
    void WriteElement(unsigned char value) { Write(static_cast<int>(value)); }
    void WriteElement(signed char value) { Write(static_cast<int>(value)); }

    // The pending token, marked used.
    TString TakeToken();
    // The pending token is the delimiter itself, not a quoted string of it.
    bool IsDelimiterToken(char16_t delimiter);
    // The unit after a backslash in a quoted string: "n" a line feed, "r" a carriage return, "u" and
    // four hex digits that unit, any other the unit itself.
    char16_t TakeEscapedUnit();
    template <class T> void WriteShortest(T value);
    int ReadIntToken() { return TakeToken().ToInt(); }
    // 7-bit text written unit by unit in the stream's encoding.
    void WriteAscii(const char *text);
    void WriteUnits(const char16_t *units, std::int32_t count);
    void AppendUnit(std::string &bytes, char16_t unit) const;
    void WriteUnitIn(std::int32_t encoding, char16_t unit);
    [[noreturn]] void ThrowSyntaxError(const TString &detail);

    TString mLine;
    TStringBuilder mToken;
    char16_t mChar = 0;
    char16_t mPutBackDelimiter = 0;
    long long mLinesRead = 0;
    std::int32_t mColumn = 0;
    bool mTokenPending = false;
    bool mTokenQuoted = false;
    bool mDelimiterPutBack = false;
    bool mAtEnd = false;
    std::int32_t mEncoding = kEncodingNone;
    char16_t mPutBackChar = 0;
    bool mCharPutBack = false;
    bool mWriteIds = true;
};
