#include "document/AXmlStream.h"

#include "document/BaseTypes.h"
#include "document/SXmlSafeEncode.h"
#include "shared/base/StringConversions.h"
#include "shared/base/TException.h"
#include "shared/string/utf_conversion.h"
#include "shared/system/CLocaleFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

AXmlStream::~AXmlStream() = default;

void AXmlStream::Forget() {
    mDevice = nullptr;
    mElementNames.clear();
    TForgetable::Forget();
}

void AXmlStream::WriteBytes(const char *bytes, std::size_t count) {
    if (count == 0)
        return;
    // A save through a stream that was never given a device would otherwise end in a null access.
    if (!mDevice)
        throw TException(TText("XML stream without a device"));
    mDevice->Write(bytes, static_cast<std::int32_t>(count));
}

void AXmlStream::WriteLineEnd() {
    const std::string &lineEnd = SCrLfString();
    WriteBytes(lineEnd.data(), lineEnd.size());
}

void AXmlStream::WriteAscii(const TString &text) {
    std::string bytes(static_cast<std::size_t>(text.Length()), '\0');
    std::transform(text.Data(), text.Data() + text.Length(), bytes.begin(),
                   [](char16_t unit) { return static_cast<char>(unit & 0xFF); });
    WriteBytes(bytes.data(), bytes.size());
}

void AXmlStream::WriteRaw(const char *text) {
    if (text != nullptr)
        WriteBytes(text, std::strlen(text));
}

void AXmlStream::WriteIndent() {
    if (mDepth > 0) {
        const std::string tabs(static_cast<std::size_t>(mDepth), '\t');
        WriteBytes(tabs.data(), tabs.size());
    }
}

void AXmlStream::WriteHex(const void *bytes, std::int32_t count) {
    WriteIndent();
    const auto *data = static_cast<const std::uint8_t *>(bytes);
    char line[2 * kHexBytesPerLine];
    for (std::int32_t start = 0; start < count; start += kHexBytesPerLine) {
        if (start > 0) {
            WriteLineEnd();
            WriteIndent();
        }
        const std::int32_t end = std::min(count, start + kHexBytesPerLine);
        std::size_t length = 0;
        for (std::int32_t i = start; i < end; ++i) {
            line[length++] = SHexDigit(data[i] >> 4);
            line[length++] = SHexDigit(data[i] & 0xF);
        }
        WriteBytes(line, length);
    }
}

TString AXmlStream::MapElementName(const TString &name) {
    const std::int32_t bracket = name.FindChar(u'[');
    if (bracket < 0)
        return name;
    TString mapped = name.Mid(0, bracket);
    mapped.AppendChar(u'.');
    const std::int32_t restLength = name.Length() - bracket - 1;
    if (restLength > 1)
        mapped += name.Mid(bracket + 1, restLength - 1);
    return mapped;
}

void AXmlStream::WriteDeclaration() {
    WriteRaw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    mState = kDeclared;
}

void AXmlStream::BeginElement(const TString &name) {
    if (mState == kStartTagOpen)
        WriteRaw(">");
    WriteLineEnd();
    WriteIndent();
    WriteRaw("<");
    TString tag = MapElementName(name);
    WriteAscii(tag);
    mElementNames.push_back(std::move(tag));
    ++mDepth;
    mState = kStartTagOpen;
}

void AXmlStream::EndElement() {
    // Unbalanced calls would pop an empty name stack and indent by a negative depth.
    if (mElementNames.empty())
        return;
    --mDepth;
    if (mState == kStartTagOpen) {
        WriteRaw(" />");
    } else {
        WriteLineEnd();
        WriteIndent();
        WriteRaw("</");
        WriteAscii(mElementNames.back());
        WriteRaw(">");
    }
    mElementNames.pop_back();
    mState = mElementNames.empty() ? kFinished : kAfterEndTag;
}

void AXmlStream::WriteAttribute(const char *name, const TString &value) {
    TString escaped;
    const char quote = SXmlEscape(value, escaped);
    BeginAttribute(name, quote);
    WriteUtf8(escaped);
    EndAttribute(quote);
}

void AXmlStream::BeginAttribute(const char *name, char quote) {
    const char frame[] = {'=', quote, '\0'};
    WriteRaw(" ");
    WriteRaw(name);
    WriteRaw(frame);
    mState = kInAttribute;
}

void AXmlStream::BeginAttributeNamed(const TString &name, char quote) {
    const char frame[] = {'=', quote, '\0'};
    WriteRaw(" ");
    WriteAscii(name);
    WriteRaw(frame);
    mState = kInAttribute;
}

void AXmlStream::EndAttribute(char quote) {
    WriteBytes(&quote, 1);
    mState = kStartTagOpen;
}

void AXmlStream::NewlineAndReset() {
    WriteLineEnd();
    mState = kClosed;
}

void AXmlStream::WriteInt(std::int32_t value) { WriteAscii(TString::FromInt(value)); }

void AXmlStream::WriteInt64(std::int64_t value) { WriteAscii(TString::FromInt64(value)); }

void AXmlStream::WriteBool(bool value) { WriteRaw(value ? "true" : "false"); }

void AXmlStream::WriteDouble(double value) {
    if (!std::isfinite(value)) {
        char bits[24];
        SPrintfCLocale(bits, sizeof bits, "#%16.16llX",
                       static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
        WriteRaw(bits);
    } else if (value == std::numeric_limits<double>::max()) {
        WriteRaw("Invalid");
    } else {
        WriteAscii(TString::FromDouble(value));
    }
}

void AXmlStream::WriteFloat(float value) {
    if (!std::isfinite(value)) {
        char bits[16];
        SPrintfCLocale(bits, sizeof bits, "#%8.8X", static_cast<unsigned>(std::bit_cast<std::uint32_t>(value)));
        WriteRaw(bits);
    } else if (value == std::numeric_limits<float>::max()) {
        WriteRaw("Invalid");
    } else {
        WriteAscii(TString::FromFloat(value));
    }
}

void AXmlStream::WriteUtf8(const TString &text) {
    if (text.IsEmpty())
        return;
    const std::u16string_view units = text.View();
    const std::string bytes = zorvant::string::utf16_to_utf8(units.data(), units.data() + units.size());
    WriteBytes(bytes.data(), bytes.size());
}

void AXmlStream::WriteBaseValueAttribute(const TString &name, const void *value, const TClassId &type) {
    const auto number = [&](auto write) {
        BeginAttributeNamed(name, '"');
        write();
        EndAttribute('"');
    };
    const auto text = [&](const TString &unescaped) {
        TString escaped;
        const char quote = SXmlEscape(unescaped, escaped);
        BeginAttributeNamed(name, quote);
        WriteUtf8(escaped);
        EndAttribute(quote);
    };
    switch (type.Id()) {
    case NBaseTypeId::kBool:
        number([&] { WriteBool(*static_cast<const bool *>(value)); });
        break;
    case NBaseTypeId::kInt:
        number([&] { WriteInt(*static_cast<const int *>(value)); });
        break;
    case NBaseTypeId::kFloat:
        number([&] { WriteFloat(*static_cast<const float *>(value)); });
        break;
    case NBaseTypeId::kChar: {
        // The unit itself, escaped like a text: the XML reader takes a Char as exactly one unit. Built
        // in place, as a text made from a view stops at a 0 unit and would write the character 0 as
        // an empty value that reads back as no character at all.
        TString unit;
        char16_t *units = unit.AllocateBuffer(4);
        units[0] = *static_cast<const char16_t *>(value);
        units[1] = 0;
        text(unit);
        break;
    }
    case NBaseTypeId::kString:
        text(*static_cast<const TString *>(value));
        break;
    case NBaseTypeId::kDouble:
        number([&] { WriteDouble(*static_cast<const double *>(value)); });
        break;
    case NBaseTypeId::kInt64:
        number([&] { WriteInt64(*static_cast<const long long *>(value)); });
        break;
    default:
        break;
    }
}

void AXmlStream::WriteBaseValue(const void *value, const TClassId &type) {
    const auto coordinate = [this](const char *name, int field) {
        BeginAttribute(name, '"');
        WriteInt(field);
        EndAttribute('"');
    };
    const auto content = [this](const auto &elements) {
        if (elements.IsEmpty())
            return;
        WriteRaw(">");
        WriteLineEnd();
        mState = kAfterEndTag;
        WriteArray(elements);
    };
    switch (type.Id()) {
    case NBaseTypeId::kPoint: {
        const auto &point = *static_cast<const TBasicPoint<int> *>(value);
        coordinate("X", point.mX);
        coordinate("Y", point.mY);
        break;
    }
    case NBaseTypeId::kRect: {
        const auto &rect = *static_cast<const TBasicRect<int> *>(value);
        coordinate("Top", rect.mTop);
        coordinate("Left", rect.mLeft);
        coordinate("Bottom", rect.mBottom);
        coordinate("Right", rect.mRight);
        break;
    }
    case NBaseTypeId::kClassId:
        WriteAttribute("Name", static_cast<const TClassId *>(value)->Name());
        break;
    case NBaseTypeId::kArray8:
        content(*static_cast<const TArray<signed char> *>(value));
        break;
    case NBaseTypeId::kArrayU8:
        content(*static_cast<const TArray<unsigned char> *>(value));
        break;
    case NBaseTypeId::kArray16:
        content(*static_cast<const TArray<short> *>(value));
        break;
    case NBaseTypeId::kArrayU16:
        content(*static_cast<const TArray<unsigned short> *>(value));
        break;
    case NBaseTypeId::kArray32:
        content(*static_cast<const TArray<int> *>(value));
        break;
    case NBaseTypeId::kArrayU32:
        content(*static_cast<const TArray<unsigned int> *>(value));
        break;
    case NBaseTypeId::kArrayFloat:
        content(*static_cast<const TArray<float> *>(value));
        break;
    case NBaseTypeId::kArrayBool:
        content(*static_cast<const TArray<bool> *>(value));
        break;
    default:
        WriteBaseValueAttribute(TString("Value"), value, type);
        break;
    }
}

void AXmlStream::WriteArray(const bool *elements, std::int32_t count) {
    if (count <= 0)
        return;
    WriteIndent();
    char line[kBoolsPerLine];
    for (std::int32_t start = 0; start < count; start += kBoolsPerLine) {
        if (start > 0) {
            WriteLineEnd();
            WriteIndent();
        }
        const std::int32_t end = std::min(count, start + kBoolsPerLine);
        std::size_t length = 0;
        for (std::int32_t i = start; i < end; ++i)
            line[length++] = elements[i] ? '1' : '0';
        WriteBytes(line, length);
    }
}

void AXmlStream::WriteArray(const std::int8_t *elements, std::int32_t count) {
    if (count > 0)
        WriteHex(elements, count);
}

void AXmlStream::WriteArray(const std::uint8_t *elements, std::int32_t count) {
    if (count > 0)
        WriteHex(elements, count);
}

void AXmlStream::WriteArray(const std::int16_t *elements, std::int32_t count) {
    WriteMostSignificantFirst(elements, count, sizeof *elements);
}

void AXmlStream::WriteArray(const std::uint16_t *elements, std::int32_t count) {
    WriteMostSignificantFirst(elements, count, sizeof *elements);
}

void AXmlStream::WriteArray(const std::int32_t *elements, std::int32_t count) {
    WriteMostSignificantFirst(elements, count, sizeof *elements);
}

void AXmlStream::WriteArray(const std::uint32_t *elements, std::int32_t count) {
    WriteMostSignificantFirst(elements, count, sizeof *elements);
}

void AXmlStream::WriteArray(const float *elements, std::int32_t count) {
    WriteMostSignificantFirst(elements, count, sizeof *elements);
}

void AXmlStream::WriteMostSignificantFirst(const void *elements, std::int32_t count, std::int32_t elementSize) {
    if (count <= 0)
        return;
    const std::int32_t byteCount = count * elementSize;
    TArray<std::uint8_t> scratch(byteCount);
    const auto *source = static_cast<const std::uint8_t *>(elements);
    std::uint8_t *target = scratch.WritableData();
    for (std::int32_t offset = 0; offset < byteCount; offset += elementSize)
        std::reverse_copy(source + offset, source + offset + elementSize, target + offset);
    WriteHex(target, byteCount);
}

char SXmlEscape(const TString &value, TString &escaped) {
    const TString safe = SXmlSafeEncode(value);
    char quote = '\0';
    std::u16string result;
    result.reserve(static_cast<std::size_t>(safe.Length()));
    for (const char16_t unit : safe.View()) {
        switch (unit) {
        case u'&':
            result += u"&amp;";
            break;
        case u'<':
            result += u"&lt;";
            break;
        case u'>':
            result += u"&gt;";
            break;
        case u'"':
            if (quote == '\0')
                quote = '\'';
            result += quote == '"' ? u"&quot;" : u"\"";
            break;
        case u'\'':
            if (quote == '\0')
                quote = '"';
            result += quote == '\'' ? u"&apos;" : u"'";
            break;
        default:
            if (unit < 0x20) {
                const char16_t reference[] = {u'&',
                                              u'#',
                                              u'x',
                                              static_cast<char16_t>(SHexDigit(unit >> 4)),
                                              static_cast<char16_t>(SHexDigit(unit & 0xF)),
                                              u';'};
                result.append(reference, std::size(reference));
            } else {
                result += unit;
            }
        }
    }
    escaped = TString(result);
    return quote == '\0' ? '"' : quote;
}
