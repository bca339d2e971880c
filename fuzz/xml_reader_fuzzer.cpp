// The framework's XML reader on any bytes, with every handler switched on and each handler looking
// at what it is given. The reader throws nothing: refused input reaches OnError once; anything else
// is a finding, and so is a second error report or an element that ends without having started.
//
// The reader hands expat the input in pieces; where they end must not show. So each input is read
// with the default read size and with a small one, and what the reader reports, with the position
// of each event and of the error, must be what expat reports for the whole input handed to it at
// once with the reader's own settings and refusals. The small size is two bytes or more: from a first
// piece of one byte expat cannot tell UTF-16 without a byte-order mark, which the reader's pieces of
// 1024 bytes never meet.

#include "document/LExpatStub.h"
#include "document/TDocumentNestingScope.h"
#include "document/TXmlParser.h"
#include "streams/LRawMemory.h"

#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The events in one form for both sides: one line each, with the position during the event after
// the last " @"; pieces of text in a row are one text, since expat splits a text wherever a piece
// ends.
class TEventLog {
public:
    void Add(const std::string &event, long line, long column) {
        const std::string at = " @" + std::to_string(line) + ":" + std::to_string(column);
        if (event.starts_with("text ") && !mLines.empty() && mLines.back().starts_with("text ")) {
            mLines.back().insert(mLines.back().rfind(" @"), event.substr(5));
            return;
        }
        mLines.push_back(event + at);
    }
    void AddError(int code, const std::string &text, long line, long column) {
        mLines.push_back("error " + std::to_string(code) + " " + text + " (at line " + std::to_string(line) +
                         ", column " + std::to_string(column) + ")");
    }

    std::vector<std::string> mLines;
};

std::string Text(const char *text) { return text != nullptr ? text : ""; }

class TEveryHandler : public TXmlParser {
public:
    TEveryHandler() {
        for (const std::int32_t option : {kOptionNamespaces, kOptionDoctype, kOptionComments, kOptionElements,
                                          kOptionProcessingInstructions, kOptionCdata})
            SetOption(option, true);
    }

    void OnEndDocument() override { Record("end"); }
    void OnError(int code, const TString &message) override {
        if (mErrors++ > 0)
            __builtin_trap();
        mLog.mLines.push_back("error " + std::to_string(code) + " " + message.ToStdString());
    }
    void OnStartElement(const TXmlStringRef &name, const TXmlAttributes &attributes) override {
        mOpen.emplace_back(name.View());
        std::string event = "<" + std::string(name.View());
        for (std::int32_t i = 0; i < attributes.mCount; ++i) {
            event += " " + std::string(attributes.Name(i).View()) + "=" + std::string(attributes.Value(i).View());
            mConverted += attributes.Name(i).ToString().Length() + attributes.Value(i).ToString().Length();
        }
        Record(event);
    }
    void OnEndElement(const TXmlStringRef &name) override {
        if (mOpen.empty())
            __builtin_trap();
        mOpen.pop_back();
        Record("/" + std::string(name.View()));
    }
    void OnCharacterData(const TXmlStringRef &text) override {
        mConverted += text.ToString().Length();
        Record("text " + std::string(text.View()));
    }
    void OnProcessingInstruction(const TXmlStringRef &target, const TXmlStringRef &data) override {
        Record("pi " + std::string(target.View()) + " " + std::string(data.View()));
    }
    void OnComment(const TXmlStringRef &text) override { Record("comment " + std::string(text.View())); }
    void OnStartCdataSection() override { Record("cdata"); }
    void OnEndCdataSection() override { Record("/cdata"); }
    void OnStartNamespaceDecl(const TXmlStringRef &prefix, const TXmlStringRef &uri) override {
        Record("ns " + std::string(prefix.View()) + "=" + std::string(uri.View()));
    }
    void OnEndNamespaceDecl(const TXmlStringRef &prefix) override { Record("/ns " + std::string(prefix.View())); }
    void OnStartDoctypeDecl(const TXmlStringRef &name, const TXmlStringRef &systemId, const TXmlStringRef &publicId,
                            bool hasInternalSubset) override {
        Record("doctype " + std::string(name.View()) + " " + std::string(systemId.View()) + " " +
               std::string(publicId.View()) + (hasInternalSubset ? " subset" : ""));
    }
    void OnEndDoctypeDecl() override { Record("/doctype"); }

    TEventLog mLog;

private:
    void Record(const std::string &event) {
        int line = 0;
        int column = 0;
        Position(line, column);
        mLog.Add(event, line, column);
    }

    int mErrors = 0;
    std::vector<std::string> mOpen;
    // The texts are also turned into the framework's strings, as the readers do.
    std::size_t mConverted = 0;
};

// Expat on the whole input with the settings and refusals of LExpatStub: entity declarations and
// nesting beyond the limit stop the parse with the reader's messages, external entities fail.
class TWholeInput {
public:
    static std::vector<std::string> Events(const std::uint8_t *data, std::size_t size) {
        TWholeInput whole;
        XML_Parser parser = whole.mParser;
        XML_SetUserData(parser, &whole);
        XML_SetElementHandler(parser, &Start, &End);
        XML_SetCharacterDataHandler(parser, &CharacterData);
        XML_SetProcessingInstructionHandler(parser, &Instruction);
        XML_SetCommentHandler(parser, &Comment);
        XML_SetCdataSectionHandler(parser, &StartCdata, &EndCdata);
        XML_SetNamespaceDeclHandler(parser, &StartNamespace, &EndNamespace);
        XML_SetDoctypeDeclHandler(parser, &StartDoctype, &EndDoctype);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetEntityDeclHandler(parser, &EntityDecl);
        XML_SetExternalEntityRefHandler(parser, &ExternalEntityRef);
        XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, LExpatStub::kMaximumAmplification);
        XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, LExpatStub::kAmplificationThreshold);
        const bool parsed =
            XML_Parse(parser, reinterpret_cast<const char *>(data), static_cast<int>(size), XML_TRUE) == XML_STATUS_OK;
        const long line = static_cast<long>(XML_GetCurrentLineNumber(parser));
        const long column = static_cast<long>(XML_GetCurrentColumnNumber(parser));
        if (parsed) {
            whole.mLog.Add("end", line, column);
        } else if (const XML_Error error = XML_GetErrorCode(parser); error == XML_ERROR_ABORTED) {
            whole.mLog.AddError(-1, whole.mStopMessage, line, column);
        } else {
            whole.mLog.AddError(static_cast<int>(error), XML_ErrorString(error), line, column);
        }
        return whole.mLog.mLines;
    }

private:
    TWholeInput() : mParser(XML_ParserCreateNS(nullptr, ':')) {}
    ~TWholeInput() { XML_ParserFree(mParser); }

    static TWholeInput &Of(void *data) { return *static_cast<TWholeInput *>(data); }
    // False once the parse is stopped: expat still calls the end of an empty element then.
    static bool Going(void *data) { return !Of(data).mStopped; }
    void Record(const std::string &event) {
        mLog.Add(event, static_cast<long>(XML_GetCurrentLineNumber(mParser)),
                 static_cast<long>(XML_GetCurrentColumnNumber(mParser)));
    }
    void StopWith(const std::string &message) {
        mStopped = true;
        mStopMessage = message;
        XML_StopParser(mParser, XML_FALSE);
    }

    static void Start(void *data, const XML_Char *name, const XML_Char **attributes) {
        if (!Going(data))
            return;
        TWholeInput &whole = Of(data);
        if (whole.mDepth >= kMaxDocumentNesting)
            return whole.StopWith(SDocumentNestingError().ToStdString());
        ++whole.mDepth;
        std::string event = "<" + Text(name);
        for (int i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
            event += " " + Text(attributes[i]) + "=" + Text(attributes[i + 1]);
        whole.Record(event);
    }
    static void End(void *data, const XML_Char *name) {
        if (!Going(data))
            return;
        --Of(data).mDepth;
        Of(data).Record("/" + Text(name));
    }
    static void CharacterData(void *data, const XML_Char *text, int length) {
        if (Going(data) && text != nullptr && length > 0)
            Of(data).Record("text " + std::string(text, strnlen(text, static_cast<std::size_t>(length))));
    }
    static void Instruction(void *data, const XML_Char *target, const XML_Char *text) {
        if (Going(data))
            Of(data).Record("pi " + Text(target) + " " + Text(text));
    }
    static void Comment(void *data, const XML_Char *text) {
        if (Going(data))
            Of(data).Record("comment " + Text(text));
    }
    static void StartCdata(void *data) {
        if (Going(data))
            Of(data).Record("cdata");
    }
    static void EndCdata(void *data) {
        if (Going(data))
            Of(data).Record("/cdata");
    }
    static void StartNamespace(void *data, const XML_Char *prefix, const XML_Char *uri) {
        if (Going(data))
            Of(data).Record("ns " + Text(prefix) + "=" + Text(uri));
    }
    static void EndNamespace(void *data, const XML_Char *prefix) {
        if (Going(data))
            Of(data).Record("/ns " + Text(prefix));
    }
    static void StartDoctype(void *data, const XML_Char *name, const XML_Char *systemId, const XML_Char *publicId,
                             int hasInternalSubset) {
        if (Going(data))
            Of(data).Record("doctype " + Text(name) + " " + Text(systemId) + " " + Text(publicId) +
                            (hasInternalSubset != 0 ? " subset" : ""));
    }
    static void EndDoctype(void *data) {
        if (Going(data))
            Of(data).Record("/doctype");
    }
    static void EntityDecl(void *data, const XML_Char *, int, const XML_Char *, int, const XML_Char *, const XML_Char *,
                           const XML_Char *, const XML_Char *) {
        Of(data).StopWith(kXmlEntityDeclarationRefused);
    }
    static int ExternalEntityRef(XML_Parser, const XML_Char *, const XML_Char *, const XML_Char *, const XML_Char *) {
        return XML_STATUS_ERROR;
    }

    XML_Parser mParser;
    TEventLog mLog;
    std::int32_t mDepth = 0;
    bool mStopped = false;
    std::string mStopMessage;
};

std::vector<std::string> ReaderEvents(const std::uint8_t *data, std::size_t size, std::int32_t readSize) {
    const TPtr<LRawMemory> device = LRawMemory::Create();
    device->SetExternalBuffer(const_cast<std::uint8_t *>(data), size);
    device->Open(AStreamDevice::kOpenRead);
    device->SetQuietEndOfData(true);
    const TPtr<TEveryHandler> parser(new TEveryHandler);
    parser->Stub().mReadSize = readSize;
    parser->SetSource(TPtr<AStreamDevice>(device.Get()));
    parser->Parse();
    return parser->mLog.mLines;
}

// Expat's one way of telling the pieces apart that the reader leaves: after the root element, a name
// that a piece's end cuts is junk at once, where the whole input gives the error that follows the
// name (an invalid token, a partial character). Both are errors at the same junk; the events before
// them are the same.
bool IsJunkCutAtAPieceEnd(const std::vector<std::string> &read, const std::vector<std::string> &whole) {
    const std::string junk = "error " + std::to_string(XML_ERROR_JUNK_AFTER_DOC_ELEMENT) + " ";
    if (read.size() != whole.size() || read.empty() || !std::equal(read.begin(), read.end() - 1, whole.begin()))
        return false;
    return read.back().starts_with(junk) && whole.back().starts_with("error ") && !whole.back().starts_with(junk);
}

// Expat's other way: text that a piece's end leaves behind is reported at once, where on the whole
// input the token it belongs to turns out invalid and the text goes unreported with it. So before the
// same error, the reader's last text may go on where that of the whole input stops, or be there where
// the whole input has none.
bool IsTextReportedAheadOfAnError(const std::vector<std::string> &read, const std::vector<std::string> &whole) {
    if (read.size() < 2 || whole.empty() || read.back() != whole.back() || !read.back().starts_with("error "))
        return false;
    const std::string &ahead = read[read.size() - 2];
    if (!ahead.starts_with("text "))
        return false;
    std::size_t same = read.size() - 2;
    if (whole.size() >= 2 && whole[whole.size() - 2].starts_with("text ")) {
        // Both texts begin at the same place; the position is the last " @" of an event.
        const std::string &reported = whole[whole.size() - 2];
        const std::size_t at = reported.rfind(" @");
        if (ahead.substr(ahead.rfind(" @")) != reported.substr(at) || !ahead.starts_with(reported.substr(0, at)))
            return false;
        if (whole.size() != read.size())
            return false;
    } else if (whole.size() != read.size() - 1) {
        return false;
    }
    return std::equal(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(same), whole.begin());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::vector<std::string> whole = TWholeInput::Events(data, size);
    for (const std::int32_t readSize : {LExpatStub::kDefaultReadSize, static_cast<std::int32_t>(2 + size % 30)}) {
        const std::vector<std::string> read = ReaderEvents(data, size, readSize);
        if (read != whole && !IsJunkCutAtAPieceEnd(read, whole) && !IsTextReportedAheadOfAnError(read, whole))
            __builtin_trap();
    }
    return 0;
}
