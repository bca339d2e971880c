#pragma once
// TXmlCompoundParser: reads an XML document, as ACompound::SaveXmlStream writes it, into a
// schema-less node tree instead of into objects, so that documents of older versions can pass the
// version steps first. Which class an element is and which members a class has come from the schema
// of the document's own minor version, not from the current class registry.
//
// Use: construct, optionally SetHeaderOnly, SetSource with an open device, Parse once; then read the
// results. Every problem stops the parse and leaves its message in ErrorText (HasError); unknown
// elements and attributes are tolerated when the document was written under another schema revision.

#include "document/LAbstractNode.h"
#include "document/TCompoundModel.h"
#include "document/TXmlParser.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <deque>
#include <map>

class LGrowingMemory;
class TDocumentSchema;

class TXmlCompoundParser : public TXmlParser {
public:
    TXmlCompoundParser();
    ~TXmlCompoundParser() override;

    // Stop right after the root's "MajorVersion" and "MinorVersion".
    void SetHeaderOnly(bool headerOnly) noexcept { mHeaderOnly = headerOnly; }

    void OnStartElement(const TXmlStringRef &name, const TXmlAttributes &attributes) override;
    void OnEndElement(const TXmlStringRef &name) override;
    void OnCharacterData(const TXmlStringRef &text) override;
    void OnError(int code, const TString &message) override;

    // None until the document element has ended.
    const TPtr<LAbstractNode> &DocumentNode() const noexcept { return mDocumentNode; }
    std::int32_t MajorVersion() const noexcept { return mMajorVersion; }
    const TString &MinorVersion() const noexcept { return mMinorVersion; }
    std::int32_t DocumentChangeCount() const noexcept { return mDocumentChangeCount; }
    const TString &Creator() const noexcept { return mCreator; }
    // The document's major version is greater than 5.
    bool IsNewerMajor() const noexcept { return mNewerMajor; }
    // An unknown class was met in a document whose change count is greater than the schema's.
    bool IsNewerSchema() const noexcept { return mNewerSchema; }
    // The minor version for which no schema was found; empty otherwise.
    const TString &UnsupportedMinor() const noexcept { return mUnsupportedMinor; }
    // The schema of the document's minor version; none before the root.
    const TDocumentSchema *Schema() const noexcept { return mSchema; }
    // The models of the compound classes met, by class name.
    const std::map<TString, const TCompoundModel *> &ClassTable() const noexcept { return mClassTable; }

    bool HasError() const noexcept { return mHasError; }
    const TString &ErrorText() const noexcept { return mErrorText; }

private:
    struct TFrame {
        TPtr<LAbstractNode> mNode;
        TString mMemberName;
        const TCompoundModel *mModel = nullptr;
        std::int32_t mKind = 0;
        std::int32_t mElementId = LAbstractNode::kNewId;
        bool mIdsSeen = false;
        bool mWantsText = false;
        bool mSkip = false;
    };

    void StartElement(const TXmlStringRef &name, const TXmlAttributes &attributes);
    void StartRoot(const TString &name, const TXmlAttributes &attributes);
    void BeginClassElement(const TString &name, const TXmlAttributes &attributes, TFrame *listFrame);
    void BeginMemberElement(TFrame &frame, const TCompoundModel::TMemberModel &member,
                            const TXmlAttributes &attributes);
    void ReadAttributes(TFrame &frame, const TXmlAttributes &attributes, TFrame *listFrame);
    void ReadBaseValueAttributes(LAbstractNode &node, const TXmlAttributes &attributes);
    void EndElement();
    bool IsSchemaRevision() const;

    std::int32_t mMajorVersion = 0;
    TString mMinorVersion;
    std::int32_t mDocumentChangeCount = 0;
    TString mCreator;
    const TDocumentSchema *mSchema = nullptr;
    bool mRootSeen = false;
    TPtr<LAbstractNode> mDocumentNode;
    std::deque<TFrame> mFrames;
    TPtr<LGrowingMemory> mCharacters;
    std::map<TString, const TCompoundModel *> mClassTable;
    bool mHeaderOnly = false;
    bool mNewerMajor = false;
    bool mNewerSchema = false;
    TString mUnsupportedMinor;
    bool mHasError = false;
    TString mErrorText;
};
