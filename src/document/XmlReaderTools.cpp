/*
 * Converts the pieces of an XML document into typed values: names and attributes into strings and
 * integers, element text into one base value, and streamed character data into arrays.
 * SXmlParseBaseValue and SXmlDecodeArrayData choose the conversion by the class id of the node and
 * store the result in that node. Array data is read through SXmlFeed in two passes, one to check
 * and count and one to fill, so the device must allow going back. Malformed input mostly ends in a
 * TException raised through SThrowXmlReadError, while SXmlViewToInt answers false instead. Nothing
 * is kept between calls.
 */
#include "document/XmlReaderTools.h"

#include "document/BaseTypes.h"
#include "document/LAbstractBaseType.h"
#include "document/SXmlSafeEncode.h"
#include "shared/base/SFormat.h"
#include "shared/base/TException.h"
#include "shared/system/CLocaleFormat.h"
#include "streams/AStreamDevice.h"

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kFeedBlock = 4096;
constexpr std::size_t kLongestScannedText = 63;

TString Formatted(const char *format, const TString &argument) { return SFormat(TFormatter(format).Arg(argument)); }

// The unit must already be known to be a hex digit. Whatever is neither a decimal digit nor A to F
// is taken as a to f, so "c" gives 12.
std::uint32_t HexValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return unit - u'a' + 10;
}

// "#" and exactly digitCount hex digits: the bits, most significant first.
bool ParseHexBits(const TString &text, std::int32_t digitCount, std::uint64_t &bits) {
    // The length is compared first, so the digit check and the loop stay inside the text. On
    // false, bits is left as it was.
    if (text.Length() != digitCount + 1 || text.Data()[0] != u'#' || !SAreHexDigits(text.Data() + 1, digitCount))
        return false;
    bits = 0;
    for (std::int32_t i = 1; i <= digitCount; ++i)
        bits = (bits << 4) | HexValue(text.Data()[i]);
    return true;
}

// Accepts three forms, tried in this order: the word "Invalid", which stands for the largest
// finite value of T; "#" with the raw bits, which keeps the value exact; and a decimal number. For
// a float, "#3F800000" gives 1.0. A "#" text with the wrong number of digits falls through to the
// decimal parse.
template <class T> T ParseReal(const TString &text, const char *error) {
    if (text == TString("Invalid"))
        return std::numeric_limits<T>::max();
    std::uint64_t bits = 0;
    if (ParseHexBits(text, static_cast<std::int32_t>(2 * sizeof(T)), bits)) {
        T value;
        // The bits are narrowed to a 32-bit integer before copying. Copying four bytes straight
        // out of the 64-bit value would depend on the byte order of the machine.
        if constexpr (sizeof(T) == 4) {
            const auto narrow = static_cast<std::uint32_t>(bits);
            std::memcpy(&value, &narrow, sizeof value);
        } else {
            std::memcpy(&value, &bits, sizeof value);
        }
        return value;
    }
    bool valid = false;
    const double value = text.ToDouble(&valid);
    if (!valid)
        SThrowXmlReadError(error, text);
    return static_cast<T>(value);
}

// sscanf "%d" over a text of at most 63 characters.
bool ScanInt(std::string_view text, std::int32_t &value) {
    if (text.size() > kLongestScannedText)
        return false;
    // The view need not end in a zero byte, which the scan relies on, hence the copy.
    const std::string copy(text);
    int scanned = 0;
    // As with sscanf, leading blanks are skipped and whatever follows the number is ignored:
    // "12abc" gives 12. SXmlRequiredIntAttribute is stricter.
    if (SScanfCLocale(copy.c_str(), "%d", &scanned) != 1)
        return false;
    value = scanned;
    return true;
}

template <class T> void StoreHeld(LAbstractBaseType &node, const T &value) {
    TBaseTypeHolder &holder = node.Holder();
    // This comparison is what justifies the unchecked cast below. Without it, a node of another
    // type would be written through the wrong holder class.
    if (holder.TypeInfo() != typeid(T))
        SThrowXmlReadError(SFormat(TFormatter("Type mismatch: expected to set a value of type $1, but the document "
                                              "contained a value of type $2")
                                       .Arg(SBaseTypeName(TBaseTypeTraits<T>::kId))
                                       .Arg(node.ClassId().Name())));
    static_cast<TConcreteBaseTypeHolder<T> &>(holder).Value() = value;
}

} // namespace

// These overloads fix the types that callers outside can store, as the template itself is visible
// only here. A node holding another type makes them throw.
void SXmlStoreValue(LAbstractBaseType &node, char16_t value) { StoreHeld(node, value); }
void SXmlStoreValue(LAbstractBaseType &node, const TBasicPoint<int> &value) { StoreHeld(node, value); }
void SXmlStoreValue(LAbstractBaseType &node, const TBasicRect<int> &value) { StoreHeld(node, value); }
void SXmlStoreValue(LAbstractBaseType &node, const TClassId &value) { StoreHeld(node, value); }

void SThrowXmlReadError(const TString &message) { throw TException(TText(message)); }

void SThrowXmlReadError(const char *format, const TString &argument) {
    SThrowXmlReadError(Formatted(format, argument));
}

TString SXmlNameToString(const TXmlStringRef &view) {
    std::u16string units;
    units.reserve(static_cast<std::size_t>(view.mLength));
    for (const char byte : view.View()) {
        // Widening byte by byte is right only for ASCII, so anything from 0x80 up is refused. The
        // cast matters where char is signed: such bytes would be negative there and pass the test.
        if (static_cast<unsigned char>(byte) >= 0x80)
            SThrowXmlReadError(TString("Non-Ascii characters in XML element/attribute names are not supported"));
        units.push_back(static_cast<char16_t>(byte));
    }
    return TString(std::u16string_view(units));
}

TString SXmlTextToString(const TXmlStringRef &view) { return view.ToString(); }

bool SXmlViewToInt(const TXmlStringRef &view, std::int32_t &value) { return ScanInt(view.View(), value); }

TString SXmlRequiredAttribute(const TXmlAttributes &attributes, const char *name) {
    const char *value = attributes.Find(name);
    // Only a null result counts as missing; an empty value is handed back as an empty string.
    if (value == nullptr)
        SThrowXmlReadError("Required attribute '$1' missing", TString(name));
    return TString::FromUtf8(value);
}

// Reads blanks, an optional sign, digits and blanks, and requires that nothing else is left. " -12
// " gives -12, while "- 12" is refused because no digit follows the sign directly.
std::int32_t SXmlRequiredIntAttribute(const TXmlAttributes &attributes, const char *name) {
    const TString text = SXmlRequiredAttribute(attributes, name);
    const std::u16string_view units = text.View();
    std::size_t i = 0;
    while (i < units.size() && units[i] == u' ')
        ++i;
    bool negative = false;
    if (i < units.size() && (units[i] == u'+' || units[i] == u'-'))
        negative = units[i++] == u'-';
    const std::size_t firstDigit = i;
    std::int64_t magnitude = 0;
    bool inRange = true;
    for (; i < units.size() && units[i] >= u'0' && units[i] <= u'9'; ++i) {
        magnitude = magnitude * 10 + (units[i] - u'0');
        // The limit is one above INT32_MAX, so that the digits of -2147483648 still fit. Anything
        // larger is pinned to the limit, which keeps the 64-bit sum from overflowing however many
        // digits follow, and inRange remembers the refusal.
        if (magnitude > static_cast<std::int64_t>(INT32_MAX) + 1)
            inRange = false, magnitude = static_cast<std::int64_t>(INT32_MAX) + 1;
    }
    const bool hasDigits = i > firstDigit;
    while (i < units.size() && units[i] == u' ')
        ++i;
    const std::int64_t value = negative ? -magnitude : magnitude;
    // The last test catches +2147483648, which passes the magnitude limit but fits only with a
    // minus sign.
    if (!hasDigits || i != units.size() || !inRange || value > INT32_MAX)
        SThrowXmlReadError("Unexpected value for int node: $1", text);
    return static_cast<std::int32_t>(value);
}

// The attribute name is fixed here. A missing attribute counts as 0, but one that does not begin
// with a number throws.
std::int32_t SXmlIntAttribute(const TXmlAttributes &attributes) {
    const char *value = attributes.Find("SchemaChangeCount");
    if (value == nullptr)
        return 0;
    std::int32_t count = 0;
    if (!ScanInt(value, count))
        SThrowXmlReadError("Illegal value for int attribute: $1", TString::FromUtf8(value));
    return count;
}

TString SXmlCreatorAttribute(const TXmlAttributes &attributes, const TString &defaultCreator) {
    const char *value = attributes.Find("Creator");
    return value != nullptr ? TString::FromUtf8(value) : defaultCreator;
}

// Turns an indexed tag into a subscripted name: "Item.3" becomes "Item[3]". A name without a dot
// comes back unchanged. The split is at the first dot and only digits may follow, so "a.b.3" and
// "Item." are refused. The digits are copied as text, which keeps leading zeros.
TString SXmlSplitTag(const TString &elementName) {
    const std::u16string_view view = elementName.View();
    const std::size_t dot = view.find(u'.');
    if (dot == std::u16string_view::npos)
        return elementName;
    const std::u16string_view digits = view.substr(dot + 1);
    if (digits.empty())
        SThrowXmlReadError("Illegal tag format '$1'", elementName);
    for (const char16_t unit : digits)
        if (unit < u'0' || unit > u'9')
            SThrowXmlReadError("Illegal tag format '$1'", elementName);
    std::u16string name(view.substr(0, dot));
    name += u'[';
    name += digits;
    name += u']';
    return TString(std::u16string_view(name));
}

// The caller vouches for count readable units. A count of 0 answers true.
bool SAreHexDigits(const char16_t *units, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i)
        if (!SIsHexDigit(units[i]))
            return false;
    return true;
}

// Parses the text by the type the node already has and stores the value only once it is accepted,
// so a text refused here leaves the node's value alone.
void SXmlParseBaseValue(LAbstractBaseType &node, const TString &text) {
    switch (node.ClassId().Id()) {
    case NBaseTypeId::kBool:
        if (text == TString("true") || text == TString("1"))
            node.SetValue(true);
        else if (text == TString("false") || text == TString("0"))
            node.SetValue(false);
        else
            SThrowXmlReadError("Unexpected value for bool node: $1", text);
        break;
    case NBaseTypeId::kInt: {
        bool valid = false;
        const std::int32_t value = text.ToInt(&valid);
        if (!valid)
            SThrowXmlReadError("Unexpected value for int node: $1", text);
        node.SetValue(static_cast<int>(value));
        break;
    }
    case NBaseTypeId::kFloat:
        node.SetValue(ParseReal<float>(text, "Unexpected value for float node: $1"));
        break;
    case NBaseTypeId::kChar: {
        // Decoding comes before the length check, because an escaped character takes several units
        // in the text. After it exactly one UTF-16 unit must remain, so a character that needs a
        // surrogate pair is refused. The error shows the text as it was read.
        const TString decoded = SXmlSafeDecode(text);
        if (decoded.Length() != 1)
            SThrowXmlReadError("Unexpected value for char node: $1", text);
        SXmlStoreValue(node, decoded.Data()[0]);
        break;
    }
    case NBaseTypeId::kString:
        node.SetValue(SXmlSafeDecode(text));
        break;
    case NBaseTypeId::kDouble:
        node.SetValue(ParseReal<double>(text, "Unexpected value for double node: $1"));
        break;
    case NBaseTypeId::kInt64: {
        bool valid = false;
        const std::int64_t value = text.ToInt64(&valid);
        if (!valid)
            SThrowXmlReadError("Unexpected value for int64 node: $1", text);
        node.SetValue(static_cast<long long>(value));
        break;
    }
    default:
        SThrowXmlReadError("Attribute value for non-base type: '$1'", node.ClassId().Name());
    }
}

// Reads from the device's current position to its end and hands over blocks of up to 4096 bytes.
// The buffer is reused, so the callback must not keep the pointer.
void SXmlFeed(AStreamDevice &device, const std::function<void(const std::uint8_t *, std::int32_t)> &callback) {
    if (!callback)
        throw std::bad_function_call();
    std::uint8_t block[kFeedBlock];
    for (;;) {
        std::int32_t count = 0;
        device.Read(block, kFeedBlock, &count);
        // A negative count is treated as the end of the data.
        if (count < 0)
            count = 0;
        // The callback also gets the final, empty block, so a consumer can take a count of 0 as
        // the end of input.
        callback(block, count);
        if (count == 0)
            return;
    }
}

// Goes back to the very start of the stream, wherever the device stood, and leaves it on the first
// byte that is no blank, or at the end if there is none.
void SSkipLeadingBlanks(AStreamDevice &device) {
    device.SetPosition(0);
    for (;;) {
        const std::int64_t position = device.GetPosition();
        std::uint8_t byte = 0;
        std::int32_t count = 0;
        device.Read(&byte, 1, &count);
        if (count != 1)
            return;
        if (!SIsXmlBlank(byte)) {
            // The test has already consumed the byte, so the position noted before the read is
            // restored for the next reader.
            device.SetPosition(position);
            return;
        }
    }
}

// A short piece of the data for error messages, taken from the first non-blank byte of the stream
// and not from the position of the fault.
TString SXmlDataExcerpt(AStreamDevice &device) {
    TStreamPositionGuard guard(&device);
    SSkipLeadingBlanks(device);
    // One byte more than the 128 that may be shown: reading all 129 proves that the data goes on.
    // The excerpt is then 125 bytes and "...", again 128 together.
    std::vector<char> bytes(129);
    std::int32_t count = 0;
    device.Read(bytes.data(), 129, &count);
    if (count < 0)
        count = 0;
    if (count >= 129)
        return TString::FromUtf8(bytes.data(), 125) + TString("...");
    return TString::FromUtf8(bytes.data(), count < 128 ? count : 128);
}

namespace {

// The hex digits of the data, two per byte, into elements of elementSize bytes, each written most
// significant byte first.
template <class E> void DecodeHex(LAbstractBaseType &node, AStreamDevice &device) {
    const std::int64_t start = device.GetPosition();
    std::int64_t digits = 0;
    // The first pass only checks and counts, so the array can be created at its final size. Blanks
    // are allowed anywhere, even between the two digits of a byte.
    SXmlFeed(device, [&](const std::uint8_t *bytes, std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (SIsHexDigit(bytes[i]))
                ++digits;
            else if (!SIsXmlBlank(bytes[i])) {
                device.SetPosition(start);
                SThrowXmlReadError("Unexpected hex data: $1", SXmlDataExcerpt(device));
            }
        }
    });
    constexpr std::int64_t digitsPerElement = 2 * static_cast<std::int64_t>(sizeof(E));
    // Data that stops inside an element is refused. For 16-bit elements, 12 digits make three
    // elements and 10 digits are an error.
    if (digits % digitsPerElement != 0)
        SThrowXmlReadError(TString("Bad length of hex data"));
    if (digits / digitsPerElement > INT32_MAX)
        SThrowXmlReadError(TString("Bad length of hex data"));
    TArray<E> array(static_cast<std::int32_t>(digits / digitsPerElement));
    // With no digits the pointer stays null. The second pass then completes no element and never
    // uses it.
    E *elements = array.Size() > 0 ? array.WritableData() : nullptr;
    std::int64_t digit = 0;
    using TUnsigned = std::make_unsigned_t<E>;
    TUnsigned current = 0;
    device.SetPosition(start);
    SXmlFeed(device, [&](const std::uint8_t *bytes, std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (!SIsHexDigit(bytes[i]))
                continue;
            // Collected in the unsigned type, so that shifting does not meet a sign bit. For a
            // short, "01FF" builds up to 511 and goes to index 4 / 4 - 1 = 0.
            current = static_cast<TUnsigned>((current << 4) | HexValue(bytes[i]));
            if (++digit % digitsPerElement == 0) {
                // Copies the finished bits in the machine's own byte order, so the text means the
                // same on any platform. "FFFF" becomes -1 in a signed 16-bit element.
                std::memcpy(&elements[digit / digitsPerElement - 1], &current, sizeof(E));
                current = 0;
            }
        }
    });
    // The node changes only here, after both passes, so refused data leaves its old value in
    // place.
    node.SetValue(std::move(array));
}

// Floats are written as the hex digits of their bits, so they are decoded as 32-bit words into a
// temporary node first. The words are then copied bytewise: assigning them would convert 3F800000
// to a huge number instead of 1.0.
void DecodeFloats(LAbstractBaseType &node, AStreamDevice &device) {
    LAbstractBaseType bits(SBaseTypeClassId<TArray<unsigned int>>());
    DecodeHex<unsigned int>(bits, device);
    const TArray<unsigned int> words = bits.GetValue<TArray<unsigned int>>();
    TArray<float> array(words.Size());
    if (words.Size() > 0)
        std::memcpy(array.WritableData(), words.Data(), sizeof(float) * static_cast<std::size_t>(words.Size()));
    node.SetValue(std::move(array));
}

// Each "0" or "1" is an element of its own, with or without blanks between them: "1 01" gives
// true, false, true. It works in the same two passes as DecodeHex.
void DecodeBools(LAbstractBaseType &node, AStreamDevice &device) {
    const std::int64_t start = device.GetPosition();
    std::int64_t count = 0;
    SXmlFeed(device, [&](const std::uint8_t *bytes, std::int32_t length) {
        for (std::int32_t i = 0; i < length; ++i) {
            if (bytes[i] == '0' || bytes[i] == '1')
                ++count;
            else if (!SIsXmlBlank(bytes[i])) {
                device.SetPosition(start);
                SThrowXmlReadError("Unexpected bool array data: $1", SXmlDataExcerpt(device));
            }
        }
    });
    // Keeps the array size, and the 32-bit index of the second pass, within range.
    if (count > INT32_MAX)
        SThrowXmlReadError(TString("Bad length of hex data"));
    TArray<bool> array(static_cast<std::int32_t>(count));
    bool *elements = array.Size() > 0 ? array.WritableData() : nullptr;
    std::int32_t index = 0;
    device.SetPosition(start);
    SXmlFeed(device, [&](const std::uint8_t *bytes, std::int32_t length) {
        for (std::int32_t i = 0; i < length; ++i)
            if (bytes[i] == '0' || bytes[i] == '1')
                elements[index++] = bytes[i] == '1';
    });
    node.SetValue(std::move(array));
}

} // namespace

// Decodes from the device's current position. For a class id that is not listed it returns without
// reading the device or touching the node, whereas SXmlParseBaseValue throws for a type it does
// not know.
void SXmlDecodeArrayData(LAbstractBaseType &node, AStreamDevice &device) {
    switch (node.ClassId().Id()) {
    case NBaseTypeId::kArray8:
        return DecodeHex<signed char>(node, device);
    case NBaseTypeId::kArrayU8:
        return DecodeHex<unsigned char>(node, device);
    case NBaseTypeId::kArray16:
        return DecodeHex<short>(node, device);
    case NBaseTypeId::kArrayU16:
        return DecodeHex<unsigned short>(node, device);
    case NBaseTypeId::kArray32:
        return DecodeHex<int>(node, device);
    case NBaseTypeId::kArrayU32:
        return DecodeHex<unsigned int>(node, device);
    case NBaseTypeId::kArrayFloat:
        return DecodeFloats(node, device);
    case NBaseTypeId::kArrayBool:
        return DecodeBools(node, device);
    default:
        return;
    }
}
