#pragma once
// TXmlSchemaParser: reads a schema file into a document schema. The root "ZorvantSchema" carries, by
// position, "Version" (4 or 5), "TranslatorNumber" (in older files "TranslatorCount", at least 0) and
// optionally "ChangeCount"; each child element is a class, each grandchild an empty member element
// with "Class", "Type", "ArrayTranslator" (only for arrays) and optionally "InternalName". Anything
// else stops the parse with an error text.

#include "document/TCompoundModel.h"
#include "document/TDocumentSchema.h"
#include "document/TXmlParser.h"

#include <memory>
#include <vector>

class TXmlSchemaParser : public TXmlParser {
public:
    TXmlSchemaParser();

    // Parses the source set before; throws the document error at the source when the text is refused
    // or holds no root element.
    std::unique_ptr<TDocumentSchema> ReadSchema();

    // After a parse: whether the input was refused, and why (the last message reported).
    bool HasError() const noexcept { return mFailed; }
    const TString &ErrorText() const noexcept { return mErrorMessage; }

    void OnError(int code, const TString &message) override;
    void OnStartElement(const TXmlStringRef &name, const TXmlAttributes &attributes) override;
    void OnEndElement(const TXmlStringRef &name) override;
    void OnCharacterData(const TXmlStringRef &text) override;

private:
    void StartRoot(const TXmlStringRef &name, const TXmlAttributes &attributes);
    void StartClass(const TXmlStringRef &name, const TXmlAttributes &attributes);
    void StartMember(const TXmlStringRef &name, const TXmlAttributes &attributes);

    bool mFailed = false;
    TString mErrorMessage;
    std::unique_ptr<TDocumentSchema> mSchema;
    std::unique_ptr<TCompoundModel::TMemberModel> mOpenMember;
    std::unique_ptr<TCompoundModel> mOpenClass;
    std::vector<TCompoundModel> mClasses;
    std::vector<TCompoundModel::TMemberModel> mMembers;
};
