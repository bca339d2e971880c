#pragma once
// The pieces of the XML document reader that need no parser state: attribute lookups with the
// reader's number rules, member names of element names, base values from their XML texts, and the
// walks over collected character data.

#include "document/TBasicPoint.h"
#include "document/TBasicRect.h"
#include "document/TClassId.h"
#include "document/TXmlParser.h"
#include "platform/hex_digits.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <functional>

class AStreamDevice;
class LAbstractBaseType;

// Throws the reader's error: a TException whose message is the text.
[[noreturn]] void SThrowXmlReadError(const TString &message);
// The same with $1 replaced by the argument.
[[noreturn]] void SThrowXmlReadError(const char *format, const TString &argument);

// One byte per unit; a byte of 0x80 or more throws "Non-Ascii characters in XML element/attribute
// names are not supported".
TString SXmlNameToString(const TXmlStringRef &view);
TString SXmlTextToString(const TXmlStringRef &view);
// "%d" over views shorter than 64 bytes; false for longer views or no number.
bool SXmlViewToInt(const TXmlStringRef &view, std::int32_t &value);

// The decoded value of the first attribute of that name; "Required attribute '$1' missing" otherwise.
TString SXmlRequiredAttribute(const TXmlAttributes &attributes, const char *name);
// Leading spaces, an optional sign, at least one digit, then only spaces, in int32 range; otherwise
// "Unexpected value for int node: $1" with the text.
std::int32_t SXmlRequiredIntAttribute(const TXmlAttributes &attributes, const char *name);
// "SchemaChangeCount" when present ("%d", at most 63 characters), else 0.
std::int32_t SXmlIntAttribute(const TXmlAttributes &attributes);
TString SXmlCreatorAttribute(const TXmlAttributes &attributes, const TString &defaultCreator);

// "Name.3" stands for the member "Name[3]"; anything but digits after the dot throws "Illegal tag
// format '$1'".
TString SXmlSplitTag(const TString &elementName);

// Stores a value of a type without a typed setter (Char, Point, Rect, ClassId) into the node's holder;
// a holder of another type throws the type-mismatch error.
void SXmlStoreValue(LAbstractBaseType &node, char16_t value);
void SXmlStoreValue(LAbstractBaseType &node, const TBasicPoint<int> &value);
void SXmlStoreValue(LAbstractBaseType &node, const TBasicRect<int> &value);
void SXmlStoreValue(LAbstractBaseType &node, const TClassId &value);

// Parses the text by the node's base type (Bool, Int, Float, Char, String, Double, Int64) and stores
// it; other base types throw "Attribute value for non-base type".
void SXmlParseBaseValue(LAbstractBaseType &node, const TString &text);

constexpr bool SIsHexDigit(char16_t unit) { return zorvant::platform::is_hex_digit(unit); }
bool SAreHexDigits(const char16_t *units, std::int32_t count);
constexpr bool SIsXmlBlank(std::uint8_t byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n'; }

// Reads the device from its position in blocks of 4096 bytes and hands each block on, the empty
// last read included; an empty callback throws std::bad_function_call.
void SXmlFeed(AStreamDevice &device, const std::function<void(const std::uint8_t *, std::int32_t)> &callback);
// From the device's start, to the first byte that is not a blank.
void SSkipLeadingBlanks(AStreamDevice &device);
// At most 128 bytes of the data from its first non-blank byte (125 and "..." when more remain); the
// device position stays.
TString SXmlDataExcerpt(AStreamDevice &device);

// The collected character data of an array node decoded into it: hex digits for the integer and float
// arrays, "0" and "1" for ArrayBool; other types ignore it. The device is read from its position.
void SXmlDecodeArrayData(LAbstractBaseType &node, AStreamDevice &device);
