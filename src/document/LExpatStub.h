#pragma once
// LExpatStub: the owner of the expat parser under a TXmlParser. It keeps the handler switches, the
// read size and the stop state, makes a new expat parser for each Parse and forwards expat's
// callbacks to its owner, which it refers to weakly so that a parser forgotten mid-way gets no calls.
// Elements nested deeper than kMaxDocumentNesting end the parse with the document readers' error.
// After a stop the owner gets no further event of the parse, whatever expat still calls.

#include "shared/base/TForgetable.h"
#include "shared/base/TString.h"

#include <expat.h>

#include <cstdint>

class AStreamDevice;
class TXmlParser;

// The operations a stub offers its owner.
class TExpatStub {
public:
    virtual ~TExpatStub() = default;
    virtual void Parse(AStreamDevice *source) = 0;
    virtual void Stop() = 0;
    virtual void StopWithError(const TString &message) = 0;
    virtual void Position(int &line, int &column) = 0;
};

class LExpatStub : public TExpatStub, public TForgetable {
public:
    static constexpr std::int32_t kDefaultReadSize = 1024;
    // Each text given to an entity stays below this factor of the input that produced it, once the
    // expansions pass the activation threshold.
    static constexpr float kMaximumAmplification = 100.0f;
    static constexpr unsigned long long kAmplificationThreshold = 8 * 1024 * 1024;
    // The largest piece handed to expat at once (NextPieceSize).
    static constexpr std::int32_t kLargestPiece = 256 * 1024 * 1024;
    // At most this many bytes at a piece's end wait for the next piece (TrailingLineEndLength).
    static constexpr std::int32_t kMostHeldBytes = 3;

    explicit LExpatStub(TXmlParser *owner);
    ~LExpatStub() override;

    void Parse(AStreamDevice *source) override;
    void Stop() override;
    void StopWithError(const TString &message) override;
    void Position(int &line, int &column) override;

    std::uint8_t mElementsOn = 1;
    std::uint8_t mCharacterDataOn = 1;
    std::uint8_t mNamespacesOn = 0;
    std::uint8_t mDoctypeOn = 0;
    std::uint8_t mCommentsOn = 0;
    std::uint8_t mProcessingInstructionsOn = 1;
    std::uint8_t mCdataOn = 0;
    char mNamespaceSeparator = ':';
    std::int32_t mReadSize = kDefaultReadSize;

    const TString &StopMessage() const { return mStopMessage; }
    bool IsStoppedQuietly() const { return mStoppedQuietly; }
    bool HasParser() const { return mParser != nullptr; }

private:
    void InstallHandlers();
    // Read (not RawRead alone) so that a descrambling key is undone by the device's own rule.
    bool ReadFrom(AStreamDevice *source, void *buffer, std::int32_t length, std::int32_t &count);
    // The size of the next piece handed to expat, after handed bytes of which the last piece was last.
    std::int32_t NextPieceSize(std::int64_t handed, std::int32_t last) const;
    // How many bytes at the end of a piece begin with its last CR; held back for the next piece.
    static std::int32_t TrailingLineEndLength(const char *bytes, std::int32_t count);
    // Formats "text (at line L, column C)" and hands it to the owner's OnError.
    void Report(int code, const char *text);
    void Report(int code, const TString &text);
    void HaltParser();

    template <class THandlerCall> static void Forward(void *data, THandlerCall &&call);

    static void XMLCALL StartElement(void *data, const XML_Char *name, const XML_Char **attributes);
    static void XMLCALL EndElement(void *data, const XML_Char *name);
    static void XMLCALL CharacterData(void *data, const XML_Char *text, int length);
    static void XMLCALL ProcessingInstruction(void *data, const XML_Char *target, const XML_Char *text);
    static void XMLCALL Comment(void *data, const XML_Char *text);
    static void XMLCALL StartCdataSection(void *data);
    static void XMLCALL EndCdataSection(void *data);
    static void XMLCALL StartNamespaceDecl(void *data, const XML_Char *prefix, const XML_Char *uri);
    static void XMLCALL EndNamespaceDecl(void *data, const XML_Char *prefix);
    static void XMLCALL StartDoctypeDecl(void *data, const XML_Char *name, const XML_Char *systemId,
                                         const XML_Char *publicId, int hasInternalSubset);
    static void XMLCALL EndDoctypeDecl(void *data);
    static void XMLCALL EntityDecl(void *data, const XML_Char *name, int isParameterEntity, const XML_Char *value,
                                   int valueLength, const XML_Char *base, const XML_Char *systemId,
                                   const XML_Char *publicId, const XML_Char *notationName);
    static int XMLCALL ExternalEntityRef(XML_Parser parser, const XML_Char *context, const XML_Char *base,
                                         const XML_Char *systemId, const XML_Char *publicId);

    XML_Parser mParser = nullptr;
    TWeakPtr<TXmlParser> mOwner;
    TString mStopMessage;
    bool mStoppedQuietly = false;
    // Set by a stop: expat still calls the end handler of an empty element whose start stopped the
    // parse, and the handlers of the rest of that token; none of them reaches the owner.
    bool mHalted = false;
    // The elements open in the running parse.
    std::int32_t mDepth = 0;
};

// The stop message of a document that declares an entity.
inline constexpr const char *kXmlEntityDeclarationRefused = "Entity declarations are not allowed";
