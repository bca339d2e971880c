#include "document/LExpatStub.h"

#include "document/TDocumentNestingScope.h"
#include "document/TXmlParser.h"
#include "shared/base/SFormat.h"
#include "shared/base/TBaseException.h"
#include "shared/base/TException.h"
#include "streams/AStreamDevice.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

LExpatStub *StubOf(void *data) { return static_cast<LExpatStub *>(data); }

TXmlStringRef Ref(const XML_Char *text) { return TXmlStringRef::FromCString(text); }

} // namespace

// Calls a handler of the owner, when it still exists. An exception must not unwind through expat's C
// frames: one that a handler lets escape ends the parse as StopWithError with its message.
template <class THandlerCall> void LExpatStub::Forward(void *data, THandlerCall &&call) {
    LExpatStub *stub = StubOf(data);
    TXmlParser *owner = stub->mOwner.Get();
    if (owner == nullptr || stub->mHalted)
        return;
    try {
        call(*owner);
    } catch (const TException &exception) {
        stub->StopWithError(exception.GetMessage());
    } catch (const std::exception &exception) {
        stub->StopWithError(TString::FromUtf8(exception.what()));
    } catch (...) {
        stub->StopWithError(TString("Unknown exception"));
    }
}

LExpatStub::LExpatStub(TXmlParser *owner) : mOwner(owner) {}

LExpatStub::~LExpatStub() {
    if (mParser != nullptr)
        XML_ParserFree(mParser);
}

void LExpatStub::Parse(AStreamDevice *source) {
    if (mParser != nullptr)
        XML_ParserFree(mParser);
    // No fixed encoding: expat tells UTF-8 from UTF-16 by the byte-order mark or the declaration.
    mParser = mNamespacesOn ? XML_ParserCreateNS(nullptr, mNamespaceSeparator) : XML_ParserCreate(nullptr);
    mStopMessage = TString();
    mStoppedQuietly = false;
    mHalted = false;
    if (mParser == nullptr) {
        Report(-1, "Internal error (out of memory)");
        return;
    }
    XML_SetUserData(mParser, this);
    InstallHandlers();

    if (TXmlParser *owner = mOwner.Get())
        owner->OnBeginDocument();
    mDepth = 0;
    std::int64_t handed = 0;
    std::int32_t piece = mReadSize;
    bool atEnd = false;
    // The bytes of a piece's trailing line end, handed at the start of the next piece.
    char held[kMostHeldBytes];
    std::int32_t heldCount = 0;
    for (;;) {
        auto *buffer = static_cast<char *>(XML_GetBuffer(mParser, piece + heldCount));
        if (buffer == nullptr) {
            Report(-1, "Internal error (out of memory)");
            return;
        }
        std::memcpy(buffer, held, static_cast<std::size_t>(heldCount));
        // The device is read mReadSize bytes at a time; only the piece handed to expat grows.
        std::int32_t count = 0;
        while (!atEnd && count < piece) {
            std::int32_t got = 0;
            if (!ReadFrom(source, buffer + heldCount + count, std::min(mReadSize, piece - count), got)) {
                Report(-1, "Parse error (IO error)");
                return;
            }
            atEnd = got == 0;
            count += got;
        }
        const bool final = count == 0;
        count += heldCount;
        heldCount = final ? 0 : TrailingLineEndLength(buffer, count);
        count -= heldCount;
        std::memcpy(held, buffer + count, static_cast<std::size_t>(heldCount));
        if (XML_ParseBuffer(mParser, count, final) != XML_STATUS_OK) {
            const XML_Error error = XML_GetErrorCode(mParser);
            if (error == XML_ERROR_ABORTED) {
                if (!mStoppedQuietly)
                    Report(-1, mStopMessage);
            } else {
                Report(static_cast<int>(error), XML_ErrorString(error));
            }
            return;
        }
        if (final) {
            if (TXmlParser *owner = mOwner.Get())
                owner->OnEndDocument();
            return;
        }
        handed += count;
        piece = NextPieceSize(handed, piece);
    }
}

// This expat (2.5.0) counts a line end of CR LF twice when a piece it is handed after the root element
// ends between the CR and the LF, and every later line number is one too high. So a piece never ends
// in a CR: the bytes from a CR among the last three are held back for the next piece (three, so that
// in UTF-16 the CR's two bytes and one byte of the character after it are held back too). Only the
// last CR matters: one followed by another CR ends its line whatever comes after it.
std::int32_t LExpatStub::TrailingLineEndLength(const char *bytes, std::int32_t count) {
    for (std::int32_t length = 1; length <= kMostHeldBytes && length <= count; ++length)
        if (bytes[count - length] == '\r')
            return length;
    return 0;
}

// This expat (2.5.0) keeps an unfinished token, a long attribute value or comment for instance, and
// scans it again from its start with every piece it is handed: with pieces of mReadSize bytes a
// token of n bytes costs n * n / mReadSize. A piece at least as large as what expat still has to
// scan again keeps the work of each call below twice its new bytes, and so the whole parse linear
// in the input; once the token is done, the pieces are small again.
std::int32_t LExpatStub::NextPieceSize(std::int64_t handed, std::int32_t last) const {
    const XML_Index parsed = XML_GetCurrentByteIndex(mParser);
    // Without a position (none is known), as if nothing had been parsed of the last piece either.
    const std::int64_t unparsed = parsed >= 0 && parsed <= handed ? handed - parsed : std::int64_t{2} * last;
    // Whole reads: the device is still read in pieces of the read size.
    const std::int64_t readSize = std::max(mReadSize, 1);
    const std::int64_t wanted = std::clamp<std::int64_t>(unparsed, readSize, kLargestPiece);
    return static_cast<std::int32_t>((wanted + readSize - 1) / readSize * readSize);
}

bool LExpatStub::ReadFrom(AStreamDevice *source, void *buffer, std::int32_t length, std::int32_t &count) {
    if (source == nullptr)
        return false;
    // A device that throws counts as a failed read: the reader reports its failures, it never throws.
    try {
        if (!source->Read(buffer, length, &count))
            return false;
    } catch (const TBaseException &) {
        return false;
    } catch (const std::exception &) {
        return false;
    }
    return count >= 0 && count <= length;
}

void LExpatStub::InstallHandlers() {
    // Installed whatever the switch says: they count the open elements, which expat keeps with their
    // names; a document nested deeper than the limit is refused, so that its memory stays in
    // proportion to the input.
    XML_SetElementHandler(mParser, &StartElement, &EndElement);
    if (mCharacterDataOn)
        XML_SetCharacterDataHandler(mParser, &CharacterData);
    if (mProcessingInstructionsOn)
        XML_SetProcessingInstructionHandler(mParser, &ProcessingInstruction);
    if (mCommentsOn)
        XML_SetCommentHandler(mParser, &Comment);
    if (mCdataOn)
        XML_SetCdataSectionHandler(mParser, &StartCdataSection, &EndCdataSection);
    if (mNamespacesOn)
        XML_SetNamespaceDeclHandler(mParser, &StartNamespaceDecl, &EndNamespaceDecl);
    if (mDoctypeOn)
        XML_SetDoctypeDeclHandler(mParser, &StartDoctypeDecl, &EndDoctypeDecl);

    // The input comes from outside: no document may define entities (the road to entity blow-up
    // and to reading other files), nor load an external DTD or entity. These stay whatever the
    // switches say.
    XML_SetParamEntityParsing(mParser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetEntityDeclHandler(mParser, &EntityDecl);
    XML_SetExternalEntityRefHandler(mParser, &ExternalEntityRef);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(mParser, kMaximumAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(mParser, kAmplificationThreshold);
}

void LExpatStub::HaltParser() {
    mHalted = true;
    // Not resumable; a parser that has already finished answers "parsing finished" and stays so.
    if (mParser != nullptr)
        XML_StopParser(mParser, XML_FALSE);
}

void LExpatStub::Stop() {
    mStoppedQuietly = true;
    HaltParser();
}

void LExpatStub::StopWithError(const TString &message) {
    mStopMessage = message;
    mStoppedQuietly = false;
    HaltParser();
}

void LExpatStub::Position(int &line, int &column) {
    if (mParser == nullptr) {
        line = 0;
        column = 0;
        return;
    }
    line = static_cast<int>(XML_GetCurrentLineNumber(mParser));
    column = static_cast<int>(XML_GetCurrentColumnNumber(mParser));
}

void LExpatStub::Report(int code, const char *text) { Report(code, TString(text)); }

void LExpatStub::Report(int code, const TString &text) {
    TXmlParser *owner = mOwner.Get();
    if (owner == nullptr)
        return;
    int line = 0;
    int column = 0;
    owner->Position(line, column);
    owner->OnError(code, SFormat(TFormatter("$1 (at line $2, column $3)").Arg(text).Arg(line).Arg(column)));
}

void XMLCALL LExpatStub::StartElement(void *data, const XML_Char *name, const XML_Char **attributes) {
    LExpatStub *stub = StubOf(data);
    if (stub->mHalted)
        return;
    if (stub->mDepth >= kMaxDocumentNesting)
        return stub->StopWithError(SDocumentNestingError());
    ++stub->mDepth;
    if (!stub->mElementsOn)
        return;
    TXmlAttributes pairs;
    pairs.mPairs = attributes;
    if (attributes != nullptr)
        while (attributes[2 * pairs.mCount] != nullptr && attributes[2 * pairs.mCount + 1] != nullptr)
            ++pairs.mCount;
    Forward(data, [&](TXmlParser &owner) { owner.OnStartElement(Ref(name), pairs); });
}

void XMLCALL LExpatStub::EndElement(void *data, const XML_Char *name) {
    LExpatStub *stub = StubOf(data);
    if (stub->mHalted)
        return;
    --stub->mDepth;
    if (!stub->mElementsOn)
        return;
    Forward(data, [&](TXmlParser &owner) { owner.OnEndElement(Ref(name)); });
}

void XMLCALL LExpatStub::CharacterData(void *data, const XML_Char *text, int length) {
    if (text == nullptr || length <= 0)
        return;
    // The text ends at an embedded zero byte.
    const TXmlStringRef ref(text, static_cast<std::int32_t>(strnlen(text, static_cast<std::size_t>(length))));
    Forward(data, [&](TXmlParser &owner) { owner.OnCharacterData(ref); });
}

void XMLCALL LExpatStub::ProcessingInstruction(void *data, const XML_Char *target, const XML_Char *text) {
    Forward(data, [&](TXmlParser &owner) { owner.OnProcessingInstruction(Ref(target), Ref(text)); });
}

void XMLCALL LExpatStub::Comment(void *data, const XML_Char *text) {
    Forward(data, [&](TXmlParser &owner) { owner.OnComment(Ref(text)); });
}

void XMLCALL LExpatStub::StartCdataSection(void *data) {
    Forward(data, [&](TXmlParser &owner) { owner.OnStartCdataSection(); });
}

void XMLCALL LExpatStub::EndCdataSection(void *data) {
    Forward(data, [&](TXmlParser &owner) { owner.OnEndCdataSection(); });
}

void XMLCALL LExpatStub::StartNamespaceDecl(void *data, const XML_Char *prefix, const XML_Char *uri) {
    Forward(data, [&](TXmlParser &owner) { owner.OnStartNamespaceDecl(Ref(prefix), Ref(uri)); });
}

void XMLCALL LExpatStub::EndNamespaceDecl(void *data, const XML_Char *prefix) {
    Forward(data, [&](TXmlParser &owner) { owner.OnEndNamespaceDecl(Ref(prefix)); });
}

void XMLCALL LExpatStub::StartDoctypeDecl(void *data, const XML_Char *name, const XML_Char *systemId,
                                          const XML_Char *publicId, int hasInternalSubset) {
    Forward(data, [&](TXmlParser &owner) {
        owner.OnStartDoctypeDecl(Ref(name), Ref(systemId), Ref(publicId), hasInternalSubset != 0);
    });
}

void XMLCALL LExpatStub::EndDoctypeDecl(void *data) {
    Forward(data, [&](TXmlParser &owner) { owner.OnEndDoctypeDecl(); });
}

void XMLCALL LExpatStub::EntityDecl(void *data, const XML_Char *, int, const XML_Char *, int, const XML_Char *,
                                    const XML_Char *, const XML_Char *, const XML_Char *) {
    StubOf(data)->StopWithError(TString(kXmlEntityDeclarationRefused));
}

int XMLCALL LExpatStub::ExternalEntityRef(XML_Parser, const XML_Char *, const XML_Char *, const XML_Char *,
                                          const XML_Char *) {
    // Expat then fails with "error in processing external entity reference".
    return XML_STATUS_ERROR;
}
