#include "document/TXmlWriter.h"

#include "shared/base/TScopeExit.h"
#include "shared/string/utf_conversion.h"

#include <string>
#include <utility>

TXmlWriter::TXmlWriter(const TPtr<AStreamDevice> &device) : mDevice(device) {}

TXmlWriter::~TXmlWriter() = default;

void TXmlWriter::Forget() {
    mDevice = nullptr;
    mSubset = nullptr;
    TForgetable::Forget();
}

bool TXmlWriter::SetVersion(const TString &version) {
    if (!mDevice || mState != kStart)
        return false;
    mVersion = version;
    LeaveStart();
    return true;
}

bool TXmlWriter::SetDoctype(const TString &name, const TString &publicId, const TString &systemId,
                            const TPtr<TXmlDoctypeSubset> &subset) {
    if (!mDevice || (mState != kStart && mState != kProlog))
        return false;
    LeaveStart();
    mDoctypeName = name;
    mPublicId = publicId;
    mSystemId = systemId;
    mSubset = subset;
    mState = kDoctypePending;
    return true;
}

bool TXmlWriter::StartElement(const TString &name) {
    if (!mDevice)
        return false;
    switch (mState) {
    case kStart:
        LeaveStart();
        break;
    case kDoctypePending:
        if (name != mDoctypeName)
            return false;
        WriteDoctype();
        break;
    case kStartTagOpen:
        CloseStartTag();
        break;
    case kProlog:
    case kContent:
        break;
    default:
        return false;
    }
    WriteUnits(u"<");
    WriteUnits(name.View());
    mPendingCloser = TString(">");
    mOpenElements.push_back(name);
    mState = kStartTagOpen;
    return true;
}

bool TXmlWriter::EmptyElement(const TString &name) {
    if (!mDevice || (mState != kStartTagOpen && mState != kContent))
        return false;
    CloseStartTag();
    WriteUnits(u"<");
    WriteUnits(name.View());
    mPendingCloser = TString("/>");
    mState = kStartTagOpen;
    return true;
}

bool TXmlWriter::EndElement() {
    if (!mDevice || (mState != kStartTagOpen && mState != kContent))
        return false;
    CloseStartTag();
    if (mOpenElements.empty())
        return false;
    WriteUnits(u"</");
    WriteUnits(mOpenElements.back().View());
    WriteUnits(u">");
    mOpenElements.pop_back();
    return true;
}

bool TXmlWriter::Attribute(const TString &name, const TString &value) {
    if (!mDevice || mState != kStartTagOpen)
        return false;
    WriteUnits(u" ");
    WriteUnits(name.View());
    WriteUnits(u"='");
    WriteEscaped(value.View(), kEscapeAttribute);
    WriteUnits(u"'");
    return true;
}

bool TXmlWriter::Text(const TString &text) {
    if (!mDevice || (mState != kStartTagOpen && mState != kContent && mState != kCData))
        return false;
    CloseStartTag();
    WriteEscaped(text.View(), mState == kCData ? kEscapeCData : kEscapeText);
    return true;
}

bool TXmlWriter::StartCData() {
    if (!mDevice || (mState != kStartTagOpen && mState != kContent))
        return false;
    CloseStartTag();
    WriteUnits(u"<![CDATA[");
    mState = kCData;
    return true;
}

bool TXmlWriter::EndCData() {
    if (!mDevice || mState != kCData)
        return false;
    WriteUnits(u"]]>");
    mState = kContent;
    return true;
}

bool TXmlWriter::Comment(const TString &text) {
    if (!mDevice || (mState != kProlog && mState != kDoctypePending && mState != kStartTagOpen && mState != kContent))
        return false;
    CloseStartTag();
    WriteComment(text);
    return true;
}

bool TXmlWriter::ProcessingInstruction(const TString &target, const TString &data) {
    if (!mDevice || mState == kCData)
        return false;
    LeaveStart();
    CloseStartTag();
    WriteProcessingInstruction(target, data);
    return true;
}

bool TXmlWriter::EntityReference(const TString &name) {
    if (!mDevice || (mState != kStartTagOpen && mState != kContent))
        return false;
    CloseStartTag();
    WriteUnits(u"&");
    WriteUnits(name.View());
    WriteUnits(u";");
    return true;
}

TPtr<AStreamDevice> TXmlWriter::RawDevice() {
    if (!mDevice || (mState != kStartTagOpen && mState != kContent && mState != kCData))
        return nullptr;
    CloseStartTag();
    return mDevice;
}

void TXmlWriter::WriteUnits(std::u16string_view units) {
    if (units.empty())
        return;
    const std::string bytes = zorvant::string::utf16_to_utf8(units.data(), units.data() + units.size());
    mDevice->Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

void TXmlWriter::WriteEscaped(std::u16string_view text, TEscapeMode mode) {
    // Runs that need no escape go out as one piece each.
    std::size_t runStart = 0;
    std::size_t index = 0;
    while (index < text.size()) {
        const std::u16string_view rest = text.substr(index);
        std::u16string_view escape;
        std::size_t consumed = 1;
        if (rest[0] == u'&' && mode != kEscapeCData) {
            escape = u"&amp;";
        } else if (rest[0] == u'\'' && mode == kEscapeAttribute) {
            escape = u"&apos;";
        } else if (mode == kEscapeComment && rest.starts_with(u"--")) {
            escape = u"-&#45;";
            consumed = 2;
        } else if (mode == kEscapeComment && rest == u"-") {
            // A last lone "-" would run into the closing "-->" and make "--" there.
            escape = u"&#45;";
        } else if (mode == kEscapeCData && rest.starts_with(u"<!")) {
            escape = u"&lt;!";
            consumed = 2;
        } else if (rest[0] == u'<' && mode != kEscapeProcessingInstruction) {
            escape = u"&lt;";
        } else if (mode == kEscapeProcessingInstruction && rest.starts_with(u"?>")) {
            escape = u"?&gt;";
            consumed = 2;
        } else if ((mode == kEscapeText || mode == kEscapeCData) && rest.starts_with(u"]]>")) {
            escape = u"]]&gt;";
            consumed = 3;
        } else {
            ++index;
            continue;
        }
        WriteUnits(text.substr(runStart, index - runStart));
        WriteUnits(escape);
        index += consumed;
        runStart = index;
    }
    WriteUnits(text.substr(runStart));
}

void TXmlWriter::LeaveStart() {
    if (mState != kStart)
        return;
    WriteDeclaration();
    mState = kProlog;
}

void TXmlWriter::CloseStartTag() {
    if (mState != kStartTagOpen)
        return;
    ClosePendingTag();
    mState = kContent;
}

void TXmlWriter::ClosePendingTag() {
    WriteUnits(mPendingCloser.View());
    mPendingCloser = TString();
}

void TXmlWriter::WriteDeclaration() {
    WriteUnits(u"<?xml version='");
    WriteUnits(mVersion.View());
    WriteUnits(u"' encoding='utf-8'?>\n");
    mVersion = TString();
}

void TXmlWriter::WriteDoctype() {
    // Taken out first, so a subset that starts the root element from its own call cannot write the
    // declaration a second time.
    const TString name = std::move(mDoctypeName);
    const TString publicId = std::move(mPublicId);
    const TString systemId = std::move(mSystemId);
    const TPtr<TXmlDoctypeSubset> subset = std::move(mSubset);

    WriteUnits(u"<!DOCTYPE ");
    WriteUnits(name.View());
    if (!publicId.IsEmpty()) {
        WriteUnits(u" PUBLIC '");
        WriteEscaped(publicId.View(), kEscapeAttribute);
        WriteUnits(u"'");
        if (!systemId.IsEmpty()) {
            WriteUnits(u" '");
            WriteEscaped(systemId.View(), kEscapeAttribute);
            WriteUnits(u"'");
        }
    } else if (!systemId.IsEmpty()) {
        WriteUnits(u" SYSTEM '");
        WriteEscaped(systemId.View(), kEscapeAttribute);
        WriteUnits(u"'");
    }
    if (subset) {
        WriteUnits(u" [\n");
        subset->mWriter = this;
        {
            const TScopeExit unbind([&subset] { subset->mWriter = nullptr; });
            subset->WriteSubset();
        }
        WriteUnits(u"]");
    }
    WriteUnits(u">\n");
}

void TXmlWriter::WriteComment(const TString &text) {
    WriteUnits(u"<!--");
    WriteEscaped(text.View(), kEscapeComment);
    WriteUnits(u"-->");
}

void TXmlWriter::WriteProcessingInstruction(const TString &target, const TString &data) {
    WriteUnits(u"<?");
    WriteUnits(target.View());
    if (!data.IsEmpty()) {
        WriteUnits(u" ");
        WriteEscaped(data.View(), kEscapeProcessingInstruction);
        WriteUnits(u" ");
    }
    WriteUnits(u"?>");
}
