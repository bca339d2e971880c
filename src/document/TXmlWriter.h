#pragma once
// TXmlWriter: writes an XML text piece by piece to a stream device as UTF-8: declaration, document
// type declaration, elements with attributes, text, CDATA sections, comments, processing
// instructions and entity references. A small state machine makes every call either write
// well-placed markup or refuse (answer false) and write nothing; text is escaped for where it goes,
// so that a parser reads back the very text given (but for "--" in a comment, which a comment cannot
// hold and which becomes "-&#45;"). A text holding a unit XML cannot carry (a control
// character other than tab, line feed and carriage return, FFFE, FFFF, a lone surrogate), and
// processing-instruction data holding "?>", are refused.
//
// A writer starts in state kStart with the version "1.0"; the first call that writes markup from
// there writes the declaration first. SetVersion writes the declaration at once, so the version it
// is given is the one that appears. A writer without a device refuses every call. One thread per
// writer; no call throws but the device's own failures pass through.

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"
#include "streams/AStreamDevice.h"

#include <cstdint>
#include <deque>
#include <string_view>

class TXmlWriter;

// Writes the internal subset of a document type declaration. The writer binds itself to the subset
// for the call of WriteSubset only; Writer() is null at any other time.
class TXmlDoctypeSubset : public TForgetable {
public:
    virtual void WriteSubset() = 0;

    TXmlWriter *Writer() const { return mWriter.Get(); }

private:
    TWeakPtr<TXmlWriter> mWriter;

    friend class TXmlWriter;
};

class TXmlWriter : public TForgetable {
public:
    enum TState : std::int32_t {
        kStart = 1,
        kProlog = 2,
        kDoctypePending = 3,
        kStartTagOpen = 4,
        kContent = 5,
        kCData = 6,
    };
    // Where an escaped text goes; each place has its own set of escapes.
    enum TEscapeMode : std::int32_t {
        kEscapeText = 5,
        kEscapeCData = 6,
        kEscapeAttribute = 7,
        kEscapeProcessingInstruction = 8,
        kEscapeComment = 9,
    };

    TXmlWriter() = default;
    explicit TXmlWriter(const TPtr<AStreamDevice> &device);
    ~TXmlWriter() override;
    void Forget() override;

    bool SetVersion(const TString &version);
    // The document type is written right before the root element, which must carry its name.
    bool SetDoctype(const TString &name, const TString &publicId, const TString &systemId,
                    const TPtr<TXmlDoctypeSubset> &subset = nullptr);
    bool StartElement(const TString &name);
    bool EmptyElement(const TString &name);
    // Ends the innermost open element. Without one it answers false, after closing an open tag.
    bool EndElement();
    bool Attribute(const TString &name, const TString &value);
    bool Text(const TString &text);
    bool StartCData();
    bool EndCData();
    bool Comment(const TString &text);
    bool ProcessingInstruction(const TString &target, const TString &data);
    // The name is written as given.
    bool EntityReference(const TString &name);
    // The device for writing content directly; null where content cannot go.
    TPtr<AStreamDevice> RawDevice();

    void SetDevice(const TPtr<AStreamDevice> &device) { mDevice = device; }
    const TPtr<AStreamDevice> &Device() const { return mDevice; }
    std::int32_t State() const { return mState; }
    std::int32_t Depth() const { return static_cast<std::int32_t>(mOpenElements.size()); }

    // 8-bit text is widened unit by unit.
    bool SetVersion(const char *version) { return SetVersion(TString(version)); }
    bool SetDoctype(const char *name, const char *publicId, const char *systemId) {
        return SetDoctype(TString(name), TString(publicId), TString(systemId));
    }
    bool StartElement(const char *name) { return StartElement(TString(name)); }
    bool EmptyElement(const char *name) { return EmptyElement(TString(name)); }
    bool Attribute(const char *name, const char *value) { return Attribute(TString(name), TString(value)); }
    bool Text(const char *text) { return Text(TString(text)); }
    bool Text(char16_t unit) { return Text(TString(std::u16string_view(&unit, 1))); }
    bool Comment(const char *text) { return Comment(TString(text)); }
    bool ProcessingInstruction(const char *target, const char *data) {
        return ProcessingInstruction(TString(target), TString(data));
    }
    bool EntityReference(const char *name) { return EntityReference(TString(name)); }

    // The text as UTF-8 to the device, unescaped; for a subset writing its declarations.
    void WriteText(const TString &text) { WriteUnits(text.View()); }

private:
    void WriteUnits(std::u16string_view units);
    void WriteEscaped(std::u16string_view text, TEscapeMode mode);
    // From kStart: the declaration, then kProlog.
    void LeaveStart();
    // From kStartTagOpen: the pending closer, then kContent.
    void CloseStartTag();
    void ClosePendingTag();
    void WriteDeclaration();
    void WriteDoctype();
    void WriteComment(const TString &text);
    void WriteProcessingInstruction(const TString &target, const TString &data);

    std::int32_t mState = kStart;
    TPtr<AStreamDevice> mDevice;
    TString mVersion = TString("1.0");
    TString mPublicId;
    TString mSystemId;
    TString mDoctypeName;
    TPtr<TXmlDoctypeSubset> mSubset;
    TString mPendingCloser;
    std::deque<TString> mOpenElements;
};
