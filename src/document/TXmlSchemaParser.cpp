#include "document/TXmlSchemaParser.h"

#include "document/BaseTypes.h"
#include "shared/base/SFormat.h"

namespace {

constexpr std::int32_t kRootDepth = 1;
constexpr std::int32_t kModelDepth = 2;
constexpr std::int32_t kMemberDepth = 3;

TString Formatted(const char *format, const TString &argument) { return SFormat(TFormatter(format).Arg(argument)); }

// Member elements stand for names with an index in brackets as "Name.3".
TString MemberNameOfElement(const TString &elementName) {
    const std::u16string_view view = elementName.View();
    const std::size_t dot = view.find(u'.');
    if (dot == std::u16string_view::npos)
        return elementName;
    TString name(view.data(), static_cast<std::int32_t>(dot));
    name += u"[";
    name += view.substr(dot + 1);
    name += u"]";
    return name;
}

TClassId ClassIdOfName(const TString &name) {
    TClassId classId;
    classId.SetName(name);
    return classId;
}

} // namespace

void TXmlSchemaParser::OnError(int code, const TString &message) {
    (void)code;
    if (!mHasError) {
        mHasError = true;
        mErrorText = message;
    }
}

void TXmlSchemaParser::OnStartElement(const TXmlStringRef &name, const TXmlAttributes &attributes) {
    ++mDepth;
    switch (mDepth) {
    case kRootDepth:
        StartRoot(name, attributes);
        break;
    case kModelDepth:
        StartModel(name, attributes);
        break;
    case kMemberDepth:
        StartMember(name, attributes);
        break;
    default:
        StopWithError(Formatted("Unexpected element '$1' in a member of the schema", name.ToString()));
        break;
    }
}

void TXmlSchemaParser::OnEndElement(const TXmlStringRef &name) {
    (void)name;
    --mDepth;
}

void TXmlSchemaParser::StartRoot(const TXmlStringRef &name, const TXmlAttributes &attributes) {
    if (!name.Equals("ZorvantSchema"))
        return StopWithError(Formatted("Expected 'ZorvantSchema' root node, got '$1' instead", name.ToString()));
    const char *version = attributes.Find("Version");
    if (version == nullptr)
        return StopWithError(Formatted("Required attribute '$1' missing", TString("Version")));
    bool valid = false;
    const std::int32_t versionNumber = TString::FromUtf8(version).ToInt(&valid);
    if (!valid || (versionNumber != 4 && versionNumber != 5))
        return StopWithError(Formatted("Unsupported schema version ($1)", TString::FromUtf8(version)));

    const char *translator = attributes.Find("TranslatorNumber");
    if (translator == nullptr)
        translator = attributes.Find("TranslatorCount");
    if (translator == nullptr)
        return StopWithError(Formatted("Required attribute '$1' missing", TString("TranslatorNumber")));
    const std::int32_t translatorNumber = TString::FromUtf8(translator).ToInt(&valid);
    if (!valid || translatorNumber < 0)
        return StopWithError(Formatted("Illegal value for int attribute: $1", TString::FromUtf8(translator)));

    std::int32_t changeCount = TDocumentSchema::kNotAssigned;
    if (const char *count = attributes.Find("ChangeCount")) {
        changeCount = TString::FromUtf8(count).ToInt(&valid);
        if (!valid)
            return StopWithError(Formatted("Illegal value for int attribute: $1", TString::FromUtf8(count)));
    }
    mSchema = std::make_unique<TDocumentSchema>(translatorNumber, changeCount);
}

void TXmlSchemaParser::StartModel(const TXmlStringRef &name, const TXmlAttributes &attributes) {
    TCompoundModel model;
    if (const char *internalName = attributes.Find("InternalName")) {
        model.mClassId = TClassId(TString::FromUtf8(internalName));
        model.mExternalName = name.ToString();
    } else {
        model.mClassId = TClassId(name.ToString());
    }
    mModels.push_back(std::move(model));
}

void TXmlSchemaParser::StartMember(const TXmlStringRef &name, const TXmlAttributes &attributes) {
    TCompoundModel::TMemberModel member;
    if (const char *internalName = attributes.Find("InternalName")) {
        member.mName = TString::FromUtf8(internalName);
        member.mExternalName = name.ToString();
    } else {
        member.mName = MemberNameOfElement(name.ToString());
    }
    const char *className = attributes.Find("Class");
    if (className == nullptr)
        return StopWithError(Formatted("Required attribute '$1' missing", TString("Class")));
    member.mClassId = ClassIdOfName(TString::FromUtf8(className));
    const char *type = attributes.Find("Type");
    if (type == nullptr)
        return StopWithError(Formatted("Required attribute '$1' missing", TString("Type")));
    bool valid = false;
    member.mType = TString::FromUtf8(type).ToInt(&valid);
    if (!valid)
        return StopWithError(Formatted("Illegal value for int attribute: $1", TString::FromUtf8(type)));
    if (const char *translator = attributes.Find("ArrayTranslator"))
        member.mTranslatorClassId = ClassIdOfName(TString::FromUtf8(translator));
    mModels.back().mMembers.push_back(std::move(member));
}
