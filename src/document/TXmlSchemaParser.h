#pragma once
// TXmlSchemaParser: reads a schema file into a document schema. The root "ZorvantSchema" carries
// "Version" (4 or 5), "TranslatorNumber" (in older files "TranslatorCount", at least 0) and optionally
// "ChangeCount"; each child element is a compound model, each grandchild a member model with "Class",
// "Type", "ArrayTranslator" and "InternalName". Malformed input ends the parse with an error text.

#include "document/TCompoundModel.h"
#include "document/TDocumentSchema.h"
#include "document/TXmlParser.h"

#include <memory>
#include <vector>

class TXmlSchemaParser : public TXmlParser {
public:
    // After Parse: whether the input was refused, and why.
    bool HasError() const noexcept { return mHasError; }
    const TString &ErrorText() const noexcept { return mErrorText; }
    // The schema of the root element with no models yet, null when no root was seen.
    std::unique_ptr<TDocumentSchema> TakeSchema() { return std::move(mSchema); }
    std::vector<TCompoundModel> TakeModels() { return std::move(mModels); }

    void OnError(int code, const TString &message) override;
    void OnStartElement(const TXmlStringRef &name, const TXmlAttributes &attributes) override;
    void OnEndElement(const TXmlStringRef &name) override;

private:
    void StartRoot(const TXmlStringRef &name, const TXmlAttributes &attributes);
    void StartModel(const TXmlStringRef &name, const TXmlAttributes &attributes);
    void StartMember(const TXmlStringRef &name, const TXmlAttributes &attributes);

    std::unique_ptr<TDocumentSchema> mSchema;
    std::vector<TCompoundModel> mModels;
    std::int32_t mDepth = 0;
    bool mHasError = false;
    TString mErrorText;
};
