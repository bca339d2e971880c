#pragma once
// AXmlStream: writes XML documents and schema files to a stream device as UTF-8 with CR LF line ends
// and one tab of indentation per open element. Unlike the binary and text streams it is no AStream:
// compounds write themselves through its element and attribute operations, which rest on the small
// set of virtual output operations below, the number formats, the value escaping, the element-name
// mapping and the array dumps that the XML reader expects.
//
// The stream does not check its own state: an attribute written when no start tag is open lands
// where the output stands. Device failures pass through as exceptions. One thread per stream.

#include "document/TClassId.h"
#include "shared/base/TArray.h"
#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"
#include "streams/AStreamDevice.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

class AXmlStream : public TForgetable {
public:
    enum TState : std::int32_t {
        kClosed = 0,
        kDeclared = 1,
        kStartTagOpen = 2,
        kAfterEndTag = 3,
        kInAttribute = 4,
        kFinished = 5,
    };
    // Bytes per line of a hex dump and characters per line of a bool array.
    static constexpr std::int32_t kHexBytesPerLine = 40;
    static constexpr std::int32_t kBoolsPerLine = 80;

    AXmlStream() = default;
    ~AXmlStream() override;
    void Forget() override;

    // The output operations; everything else writes through them.
    virtual void WriteLineEnd();
    // The low byte of each unit: names and numbers are ASCII.
    virtual void WriteAscii(const TString &text);
    virtual void WriteRaw(const char *text);
    virtual void WriteIndent();
    // The indentation, then two upper-case hex digits per byte, a new line after every 40 bytes.
    virtual void WriteHex(const void *bytes, std::int32_t count);

    void SetDevice(TPtr<AStreamDevice> device) { mDevice = std::move(device); }
    const TPtr<AStreamDevice> &Device() const { return mDevice; }
    std::int32_t State() const { return mState; }
    std::int32_t Depth() const { return mDepth; }

    // A member name with an index, Name[3], becomes the element name Name.3; other names stay.
    static TString MapElementName(const TString &name);

    // Elements and attributes.
    void WriteDeclaration();
    // Closes an open start tag with ">", then starts the element on a new line; its tag stays open.
    void BeginElement(const TString &name);
    // An element without content ends with " />", any other one with its end tag on a new line.
    void EndElement();
    // The value escaped, enclosed in the quote the escaping chose.
    void WriteAttribute(const char *name, const TString &value);
    void BeginAttribute(const char *name, char quote);
    void BeginAttributeNamed(const TString &name, char quote);
    void EndAttribute(char quote);
    // The final line end; state kClosed.
    void NewlineAndReset();

    // Values.
    void WriteInt(std::int32_t value);
    void WriteInt64(std::int64_t value);
    void WriteBool(bool value);
    // NaN and infinities as "#" and the hex digits of the bits, the largest finite value as "Invalid",
    // else the shortest decimal text of 17 (float: 9) significant digits.
    void WriteDouble(double value);
    void WriteFloat(float value);
    void WriteUtf8(const TString &text);

    // A base value at the address, of the base type of the class id, as an attribute: Bool, Int,
    // Float, Char, String, Double and Int64 have an attribute form; any other type writes nothing.
    void WriteBaseValueAttribute(const TString &name, const void *value, const TClassId &type);
    // A base value on its member's element, just begun: Point and Rect as their coordinate
    // attributes, a class id as "Name", a non-empty array as the element's content, anything else as
    // the attribute "Value".
    void WriteBaseValue(const void *value, const TClassId &type);

    // The compound and list writers call these operations by the names below.
    void WriteAttributeStart(const char *name, char quote) { BeginAttribute(name, quote); }
    void WriteAttributeStart(const TString &name, char quote) { BeginAttributeNamed(name, quote); }
    void WriteValueAttribute(const TString &name, const void *value, const TClassId &type) {
        WriteBaseValueAttribute(name, value, type);
    }
    void WriteValue(const void *value, const TClassId &type) { WriteBaseValue(value, type); }

    // Array dumps: bools as "1" and "0", 80 to a line; 8-bit elements as hex bytes; wider elements as
    // hex with the most significant byte first. No elements, nothing written.
    void WriteArray(const bool *elements, std::int32_t count);
    void WriteArray(const std::int8_t *elements, std::int32_t count);
    void WriteArray(const std::uint8_t *elements, std::int32_t count);
    void WriteArray(const std::int16_t *elements, std::int32_t count);
    void WriteArray(const std::uint16_t *elements, std::int32_t count);
    void WriteArray(const std::int32_t *elements, std::int32_t count);
    void WriteArray(const std::uint32_t *elements, std::int32_t count);
    void WriteArray(const float *elements, std::int32_t count);
    template <class T> void WriteArray(const TArray<T> &elements) {
        if (!elements.IsEmpty())
            WriteArray(elements.Data(), elements.Size());
    }

protected:
    // The bytes as they are, through the device's write buffer when one is attached.
    void WriteBytes(const char *bytes, std::size_t count);

private:
    // Each element's bytes reversed into a scratch array, which then goes out as hex.
    void WriteMostSignificantFirst(const void *elements, std::int32_t count, std::int32_t elementSize);

    std::int32_t mState = kClosed;
    std::deque<TString> mElementNames;
    TPtr<AStreamDevice> mDevice;
    std::int32_t mDepth = 0;
};

// The character "0" to "9" or "A" to "F" of a value from 0 to 15.
constexpr char SHexDigit(std::int32_t value) { return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10); }

// The attribute form of a value: made XML-safe, then entities for "&", "<", ">", the quote that
// encloses it and the control units left. The first quote character of the value decides the
// enclosing quote (the other kind); without one it is the double quote, which is answered.
char SXmlEscape(const TString &value, TString &escaped);
