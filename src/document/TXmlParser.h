#pragma once
// TXmlParser: the event-driven XML reader of the framework. A subclass overrides the handlers it
// needs; Parse reads the source device in pieces, feeds expat through the companion LExpatStub and
// turns each expat callback into one handler call, all on the calling thread.
//
// The reader is driven in this order: construct, optionally SetOption, SetSource with an open
// device, Parse once. It throws nothing: every failure reaches OnError once, with the position
// appended to the message.
//
// The documents it reads come from outside the program (preset files, schema files), so the stub
// refuses entity declarations and external entity references and keeps expat's protection against
// entity amplification; the five predefined entities and character references still work. Elements
// nested deeper than the document readers' limit (kMaxDocumentNesting, 1000) end the parse with
// "Document nested deeper than 1000 levels", whether or not the element handlers are on. The
// device is read in pieces of the stub's read size; a token longer than that (a long attribute
// value or comment) is handed to expat in growing pieces, so that the parse stays linear in time.
// The positions the reader gives (Position, the messages) are those of expat on the whole document,
// wherever the pieces end; only junk after the root element may get another of expat's errors, when
// a piece ends inside a name there.

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <string_view>

class AStreamDevice;
class LExpatStub;

// A text as expat hands it: UTF-8 bytes, length-counted. The data pointer is never null; a null
// text from expat becomes the empty text.
struct TXmlStringRef {
    const char *mData = "";
    std::int32_t mLength = 0;

    TXmlStringRef() = default;
    TXmlStringRef(const char *data, std::int32_t length) : mData(data != nullptr ? data : ""), mLength(length) {}
    // The bytes up to the terminating zero; null gives the empty text.
    static TXmlStringRef FromCString(const char *text);

    std::string_view View() const { return {mData, static_cast<std::size_t>(mLength)}; }
    bool Equals(std::string_view text) const { return View() == text; }
    TString ToString() const { return TString::FromUtf8(mData, mLength); }
    // sscanf "%d" in the C locale over the text; 0 when it holds no number.
    std::int32_t ToInt() const;
};

// Expat's attribute array: name 0, value 0, name 1, value 1, ...; count is the number of pairs.
struct TXmlAttributes {
    std::int32_t mCount = 0;
    const char *const *mPairs = nullptr;

    TXmlStringRef Name(std::int32_t index) const { return TXmlStringRef::FromCString(mPairs[2 * index]); }
    TXmlStringRef Value(std::int32_t index) const { return TXmlStringRef::FromCString(mPairs[2 * index + 1]); }
    // The value of the first attribute of that name, or null.
    const char *Find(std::string_view name) const;
};

class TXmlParser : public TForgetable {
public:
    // The handler groups SetOption switches. Two kinds select the comment handler; character data
    // has no kind and stays on.
    enum TOption : std::int32_t {
        kOptionNamespaces = 0,
        kOptionDoctype = 1,
        kOptionComments = 2,
        kOptionElements = 3,
        kOptionCommentsToo = 4,
        kOptionProcessingInstructions = 5,
        kOptionCdata = 6,
    };

    TXmlParser();
    ~TXmlParser() override;

    virtual void SetSource(const TPtr<AStreamDevice> &source);
    virtual TPtr<AStreamDevice> Source();
    // Expat's current line (1-based) and column (0-based); both 0 before the first Parse.
    virtual void Position(int &line, int &column);
    virtual void Parse();
    // Ends the parse from a handler without an error: neither OnError nor OnEndDocument follows.
    // After either stop no other handler is called, not even the end of the empty element whose
    // start stopped the parse.
    virtual void Stop();
    // Ends the parse from a handler; OnError receives the message with the position.
    virtual void StopWithError(const TString &message);

    virtual void OnBeginDocument() {}
    virtual void OnEndDocument() {}
    virtual void OnError(int code, const TString &message) {
        (void)code;
        (void)message;
    }
    virtual void OnStartElement(const TXmlStringRef &name, const TXmlAttributes &attributes) {
        (void)name;
        (void)attributes;
    }
    virtual void OnEndElement(const TXmlStringRef &name) { (void)name; }
    virtual void OnCharacterData(const TXmlStringRef &text) { (void)text; }
    virtual void OnProcessingInstruction(const TXmlStringRef &target, const TXmlStringRef &data) {
        (void)target;
        (void)data;
    }
    virtual void OnComment(const TXmlStringRef &text) { (void)text; }
    virtual void OnStartCdataSection() {}
    virtual void OnEndCdataSection() {}
    virtual void OnStartNamespaceDecl(const TXmlStringRef &prefix, const TXmlStringRef &uri) {
        (void)prefix;
        (void)uri;
    }
    virtual void OnEndNamespaceDecl(const TXmlStringRef &prefix) { (void)prefix; }
    virtual void OnStartDoctypeDecl(const TXmlStringRef &name, const TXmlStringRef &systemId,
                                    const TXmlStringRef &publicId, bool hasInternalSubset) {
        (void)name;
        (void)systemId;
        (void)publicId;
        (void)hasInternalSubset;
    }
    virtual void OnEndDoctypeDecl() {}

    // One handler switch of the stub; takes effect at the next Parse.
    void SetOption(std::int32_t kind, bool on);
    LExpatStub &Stub() { return *mStub; }

private:
    TPtr<AStreamDevice> mSource;
    TPtr<LExpatStub> mStub;
};
