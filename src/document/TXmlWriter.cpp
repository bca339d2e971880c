/*
 * Turns calls into UTF-8 XML bytes. A public call first checks the device and mState, then lets
 * LeaveStart, WriteDoctype or CloseStartTag write whatever an earlier call left owing, and only
 * then writes its own markup. Start tags stay open in mPendingCloser so attributes can still be
 * added, and the document type waits in its fields until the root element arrives. Output passes
 * through WriteUnits, apart from what a caller writes to the device it got from RawDevice.
 * mOpenElements holds the names that EndElement needs for its end tags.
 */
#include "document/TXmlWriter.h"

#include "shared/base/TScopeExit.h"
#include "shared/string/utf_conversion.h"

#include <string>
#include <utility>

namespace {

// XML 1.0 carries no control character but tab, line feed and carriage return, not even as a
// character reference, nor FFFE, FFFF or a surrogate without its partner: a text holding one cannot
// be written as it is.
bool SCanCarry(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r')
            return false;
        if (unit == 0xFFFE || unit == 0xFFFF)
            return false;
        // A high surrogate passes only with a low one right after it. For the pair D83D DE00 the
        // index steps over the second unit, which the branch below would refuse if it were met on
        // its own.
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

} // namespace

TXmlWriter::TXmlWriter(const TPtr<AStreamDevice> &device) : mDevice(device) {}

TXmlWriter::~TXmlWriter() = default;

// Drops the device and any subset still waiting, so calls that need the device answer false from
// here on. The base class comes last.
void TXmlWriter::Forget() {
    mDevice = nullptr;
    mSubset = nullptr;
    TForgetable::Forget();
}

bool TXmlWriter::SetVersion(const TString &version) {
    if (!mDevice || mState != kStart)
        return false;
    mVersion = version;
    // The declaration goes out here, and the state moves to kProlog, so a second SetVersion is
    // refused.
    LeaveStart();
    return true;
}

bool TXmlWriter::SetDoctype(const TString &name, const TString &publicId, const TString &systemId,
                            const TPtr<TXmlDoctypeSubset> &subset) {
    if (!mDevice || (mState != kStart && mState != kProlog))
        return false;
    // Only the declaration is written now. The names and the subset are kept until StartElement
    // sees the root, which leaves room for comments and instructions before the document type.
    LeaveStart();
    mDoctypeName = name;
    mPublicId = publicId;
    mSystemId = systemId;
    mSubset = subset;
    // Neither kStart nor kProlog is reached again from here, so a second document type is refused.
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
        // A root with another name is refused before anything is written. The state stays
        // kDoctypePending, so the caller can still start the right element.
        if (name != mDoctypeName)
            return false;
        WriteDoctype();
        break;
    case kStartTagOpen:
        // A child closes its parent's tag first: "<a" becomes "<a>" before "<b" is written.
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
    // The closing ">" is held back, because Attribute may still add to the tag. CloseStartTag
    // writes it as soon as something other than an attribute follows.
    mPendingCloser = TString(">");
    mOpenElements.push_back(name);
    mState = kStartTagOpen;
    return true;
}

bool TXmlWriter::EmptyElement(const TString &name) {
    if (!mDevice || (mState != kStartTagOpen && mState != kContent))
        return false;
    // Closes the tag of the parent or of an empty sibling written just before. It must run before
    // mPendingCloser is replaced, or that tag would get the wrong closer.
    CloseStartTag();
    WriteUnits(u"<");
    WriteUnits(name.View());
    // The name is not pushed on mOpenElements: "/>" ends this element by itself, and it must not
    // be given to EndElement.
    mPendingCloser = TString("/>");
    mState = kStartTagOpen;
    return true;
}

bool TXmlWriter::EndElement() {
    if (!mDevice || (mState != kStartTagOpen && mState != kContent))
        return false;
    // If the open tag belongs to an empty element, this writes its "/>" and the end tag below is
    // the parent's: StartElement a, EmptyElement b, EndElement gives "<a><b/></a>".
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
    // The value is checked before the first write, so a refused attribute leaves no half-written
    // name in the tag.
    if (!mDevice || mState != kStartTagOpen || !SCanCarry(value.View()))
        return false;
    WriteUnits(u" ");
    WriteUnits(name.View());
    WriteUnits(u"='");
    // Values stand in single quotes, so the attribute mode escapes "'" and leaves a double quote
    // as it is.
    WriteEscaped(value.View(), kEscapeAttribute);
    WriteUnits(u"'");
    return true;
}

bool TXmlWriter::Text(const TString &text) {
    if (!mDevice || (mState != kStartTagOpen && mState != kContent && mState != kCData) || !SCanCarry(text.View()))
        return false;
    // Does nothing inside a CDATA section, so mState still tells the next line which escapes
    // apply.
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
    // kStart is not accepted here, unlike in ProcessingInstruction: a comment needs the
    // declaration to be out already.
    if (!mDevice || (mState != kProlog && mState != kDoctypePending && mState != kStartTagOpen && mState != kContent) ||
        !SCanCarry(text.View()))
        return false;
    CloseStartTag();
    WriteComment(text);
    return true;
}

// Data holding "?>" would end the instruction early; nothing inside an instruction is unescaped, so
// no escape can stand for it.
bool TXmlWriter::ProcessingInstruction(const TString &target, const TString &data) {
    if (!mDevice || mState == kCData || data.View().find(u"?>") != std::u16string_view::npos ||
        !SCanCarry(target.View()) || !SCanCarry(data.View()))
        return false;
    // At most one of these two calls writes, since the state cannot be both kStart and
    // kStartTagOpen once the first has moved it to kProlog. With a document type pending neither
    // does, and the instruction lands before it.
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
    // The open tag must be ended before the device is handed out, or the caller's bytes would land
    // among the attributes.
    CloseStartTag();
    return mDevice;
}

// Uses mDevice without a test, so callers check it first. Each call converts its units on their
// own, which means a surrogate pair must not be split between two calls. WriteEscaped keeps to
// this because it cuts runs only at ASCII units.
void TXmlWriter::WriteUnits(std::u16string_view units) {
    if (units.empty())
        return;
    const std::string bytes = zorvant::string::utf16_to_utf8(units.data(), units.data() + units.size());
    mDevice->Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

// Walks the text once. A unit needing no escape only moves index; otherwise the run before it, the
// escape, and then a new runStart follow. For "a&b" as text this writes "a", "&amp;" and finally
// "b" as the tail.
void TXmlWriter::WriteEscaped(std::u16string_view text, TEscapeMode mode) {
    // Runs that need no escape go out as one piece each.
    std::size_t runStart = 0;
    std::size_t index = 0;
    while (index < text.size()) {
        const std::u16string_view rest = text.substr(index);
        std::u16string_view escape;
        std::size_t consumed = 1;
        // Comments, instructions and CDATA sections are read without unescaping: only what would
        // end them early is changed there.
        const bool unescaped = mode == kEscapeCData || mode == kEscapeComment || mode == kEscapeProcessingInstruction;
        if (rest[0] == u'&' && !unescaped) {
            escape = u"&amp;";
        } else if (rest[0] == u'\'' && mode == kEscapeAttribute) {
            escape = u"&apos;";
        } else if (mode == kEscapeComment && rest.starts_with(u"--")) {
            // Both hyphens are consumed together. In "---" the third is then the whole rest and
            // takes the next branch, giving "-&#45;&#45;".
            escape = u"-&#45;";
            consumed = 2;
        } else if (mode == kEscapeComment && rest == u"-") {
            // A last lone "-" would run into the closing "-->" and make "--" there.
            escape = u"&#45;";
        } else if (rest[0] == u'<' && !unescaped) {
            escape = u"&lt;";
        } else if (mode == kEscapeText && rest.starts_with(u"]]>")) {
            escape = u"]]&gt;";
            consumed = 3;
        } else if (mode == kEscapeCData && rest.starts_with(u"]]>")) {
            // A section cannot hold its own end, and nothing in it is unescaped: the section is
            // ended between the brackets and a new one holds the rest.
            escape = u"]]]]><![CDATA[>";
            consumed = 3;
        } else if (mode == kEscapeAttribute && (rest[0] == u'\t' || rest[0] == u'\n' || rest[0] == u'\r')) {
            // A parser turns these into blanks in an attribute value; references keep them.
            escape = rest[0] == u'\t' ? u"&#9;" : rest[0] == u'\n' ? u"&#10;" : u"&#13;";
        } else if (mode == kEscapeText && rest[0] == u'\r') {
            // A parser turns a carriage return in content into a line feed; a reference keeps it.
            escape = u"&#13;";
        } else if (mode == kEscapeCData && rest[0] == u'\r') {
            // No reference is read inside a section, so the section is ended, the reference
            // written as content, and a new section opened.
            escape = u"]]>&#13;<![CDATA[";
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

// Safe to call in any state, since it acts only on an open tag. The closer may be ">" or "/>";
// either way the writer is in kContent afterwards.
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
        // With only a system identifier "a.dtd" and the name "root", the result is "<!DOCTYPE root
        // SYSTEM 'a.dtd'>".
        WriteUnits(u" SYSTEM '");
        WriteEscaped(systemId.View(), kEscapeAttribute);
        WriteUnits(u"'");
    }
    if (subset) {
        WriteUnits(u" [\n");
        subset->mWriter = this;
        {
            // Unbinds the subset even when WriteSubset throws, so it does not keep pointing at
            // this writer.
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
    // Without data the instruction is just "<?target?>", with no blanks.
    if (!data.IsEmpty()) {
        WriteUnits(u" ");
        WriteEscaped(data.View(), kEscapeProcessingInstruction);
        WriteUnits(u" ");
    }
    WriteUnits(u"?>");
}
