/*
 * Reads a schema document into a TDocumentSchema, taking its element levels as root, class and
 * member. What a start tag means follows from what is already open, so the handlers share the open
 * class, the open member and the schema as their state. Ended members gather in a list that moves
 * into their class when it ends, and the finished classes move into the schema after the parse.
 * Attributes are read by position, so their order matters. A failure in a handler reaches OnError,
 * and ReadSchema turns it into an exception.
 */
#include "document/TXmlSchemaParser.h"

#include "document/SThrowDocumentCorrupt.h"
#include "document/XmlReaderTools.h"
#include "shared/base/TException.h"
#include "streams/AStreamDevice.h"

#include <string>

namespace {

constexpr std::int32_t kLowestMemberType = -4;
constexpr std::int32_t kArrayMemberType = -3;

// sscanf "%d" in the C locale: leading white space and text after the number are accepted.
bool HasAttribute(const TXmlAttributes &attributes, std::int32_t index, std::string_view name) {
    // The count is checked first, because Name would otherwise read past the attribute array.
    return index < attributes.mCount && attributes.Name(index).Equals(name);
}

[[noreturn]] void RefuseAttribute(const TXmlAttributes &attributes, std::int32_t index) {
    SThrowXmlReadError("Unknown attribute '$1'", SXmlNameToString(attributes.Name(index)));
}

TClassId ClassIdOfName(const TString &name) {
    TClassId classId;
    classId.SetName(name);
    return classId;
}

bool IsXmlWhiteSpace(char byte) { return byte == '\t' || byte == '\n' || byte == '\r' || byte == ' '; }

} // namespace

// Only the element handlers are switched on. Character data has no switch, so OnCharacterData
// still sees all text and must let white space pass.
TXmlSchemaParser::TXmlSchemaParser() {
    SetOption(kOptionElements, true);
    SetOption(kOptionComments, false);
    SetOption(kOptionCommentsToo, false);
    SetOption(kOptionNamespaces, false);
    SetOption(kOptionProcessingInstructions, false);
    SetOption(kOptionCdata, false);
    SetOption(kOptionDoctype, false);
}

std::unique_ptr<TDocumentSchema> TXmlSchemaParser::ReadSchema() {
    // A run that stopped midway can leave a class or member open. A leftover open member would
    // make the first class of the next schema fail as an illegal structure.
    mSchema.reset();
    mOpenMember.reset();
    mOpenClass.reset();
    mClasses.clear();
    mMembers.clear();
    mFailed = false;
    Parse();
    // The failure is tested before the schema, since an error after the root leaves a schema that
    // exists but is incomplete.
    if (mFailed)
        SThrowDocumentCorrupt(Source().Get(), mErrorMessage);
    if (!mSchema)
        SThrowDocumentCorrupt(Source().Get(), "No schema found");
    mSchema->SetModels(std::move(mClasses));
    mClasses.clear();
    // The explicit move is needed because mSchema is a member and not a local; it also leaves the
    // parser without a schema.
    return std::move(mSchema);
}

void TXmlSchemaParser::OnError(int code, const TString &message) {
    (void)code;
    mFailed = true;
    mErrorMessage = message;
}

void TXmlSchemaParser::OnStartElement(const TXmlStringRef &name, const TXmlAttributes &attributes) {
    try {
        // The order of the tests matters: while a member is open its class is open too, so the
        // member must be tested first or its child would be read as another member.
        if (!mSchema)
            StartRoot(name, attributes);
        else if (mOpenMember)
            SThrowXmlReadError(TString("Illegal schema structure"));
        else if (mOpenClass)
            StartMember(name, attributes);
        else
            StartClass(name, attributes);
    } catch (const TException &exception) {
        StopWithError(exception.GetMessage());
    }
}

void TXmlSchemaParser::OnEndElement(const TXmlStringRef &name) {
    (void)name;
    try {
        // The innermost open item ends first. At the end of the root neither is open and nothing
        // happens.
        if (mOpenMember) {
            mMembers.push_back(std::move(*mOpenMember));
            mOpenMember.reset();
        } else if (mOpenClass) {
            mOpenClass->mMembers = std::move(mMembers);
            // A moved-from vector has no guaranteed content, so it is cleared before the next
            // class gathers its members.
            mMembers.clear();
            mClasses.push_back(std::move(*mOpenClass));
            mOpenClass.reset();
        }
    } catch (const TException &exception) {
        StopWithError(exception.GetMessage());
    }
}

void TXmlSchemaParser::OnCharacterData(const TXmlStringRef &text) {
    for (const char byte : text.View())
        if (!IsXmlWhiteSpace(byte))
            return StopWithError(TString("Unexpected character data"));
}

void TXmlSchemaParser::StartRoot(const TXmlStringRef &name, const TXmlAttributes &attributes) {
    if (!name.Equals("ZorvantSchema"))
        SThrowXmlReadError("Expected 'ZorvantSchema' root node, got '$1' instead", SXmlNameToString(name));
    if (!HasAttribute(attributes, 0, "Version"))
        SThrowXmlReadError(TString("Missing 'Version' attribute"));
    std::int32_t version = 0;
    if (!SXmlViewToInt(attributes.Value(0), version) || (version != 4 && version != 5))
        SThrowXmlReadError(TString("Unsupported schema version"));

    // Either name is accepted in second place, and the value is read in the same way.
    if (!HasAttribute(attributes, 1, "TranslatorNumber") && !HasAttribute(attributes, 1, "TranslatorCount"))
        SThrowXmlReadError(TString("Missing 'TranslatorNumber' attribute"));
    std::int32_t translatorNumber = 0;
    if (!SXmlViewToInt(attributes.Value(1), translatorNumber) || translatorNumber < 0)
        SThrowXmlReadError(TString("Invalid 'TranslatorNumber' value"));

    // The change count is optional and stays 0 when the root has only two attributes.
    std::int32_t changeCount = 0;
    if (attributes.mCount > 2) {
        if (!attributes.Name(2).Equals("ChangeCount"))
            SThrowXmlReadError("Unknown attribute $1", SXmlNameToString(attributes.Name(2)));
        if (!SXmlViewToInt(attributes.Value(2), changeCount) || changeCount < 0)
            SThrowXmlReadError(TString("Invalid 'ChangeCount' value"));
    }
    // Created only after the checks have passed; from then on the next start tag is read as a
    // class.
    mSchema = std::make_unique<TDocumentSchema>(translatorNumber, changeCount);
}

void TXmlSchemaParser::StartMember(const TXmlStringRef &name, const TXmlAttributes &attributes) {
    if (!HasAttribute(attributes, 0, "Class"))
        SThrowXmlReadError(TString("Missing 'Class' attribute"));
    const TString className = SXmlNameToString(attributes.Value(0));
    if (!HasAttribute(attributes, 1, "Type"))
        SThrowXmlReadError(TString("Missing 'Type' attribute"));
    std::int32_t type = 0;
    // Types from -4 to 0 are valid, so -5 and 1 are both refused.
    if (!SXmlViewToInt(attributes.Value(1), type) || type < kLowestMemberType || type > 0)
        SThrowXmlReadError(TString("Illegal type"));

    // Index of the next unread attribute. For an array "ArrayTranslator" must be at 2 and
    // "InternalName" may follow at 3; for other types "InternalName" may be at 2.
    std::int32_t next = 2;
    TString arrayClassName;
    if (type == kArrayMemberType) {
        if (!HasAttribute(attributes, next, "ArrayTranslator"))
            SThrowXmlReadError(TString("Array doesn't have an 'ArrayTranslator' attribute"));
        arrayClassName = SXmlNameToString(attributes.Value(next));
        ++next;
    }

    auto member = std::make_unique<TCompoundModel::TMemberModel>();
    TString memberName = SXmlNameToString(name);
    if (next < attributes.mCount) {
        if (!attributes.Name(next).Equals("InternalName"))
            RefuseAttribute(attributes, next);
        // With "InternalName" the element name becomes the external name: element "A" with
        // InternalName "B" stores "A" as external and takes the member name from "B". Without it
        // the external name stays empty.
        member->mExternalName = memberName;
        memberName = SXmlNameToString(attributes.Value(next));
        ++next;
    }
    // Anything left after the optional name is refused, so a misplaced attribute is not silently
    // ignored.
    if (next < attributes.mCount)
        RefuseAttribute(attributes, next);

    member->mName = SXmlSplitTag(memberName);
    member->mClassId = ClassIdOfName(className);
    if (type == kArrayMemberType)
        member->mTranslatorClassId = ClassIdOfName(arrayClassName);
    member->mType = type;
    mOpenMember = std::move(member);
}

void TXmlSchemaParser::StartClass(const TXmlStringRef &name, const TXmlAttributes &attributes) {
    auto schemaClass = std::make_unique<TCompoundModel>();
    TString className = SXmlNameToString(name);
    // A class takes at most one attribute, "InternalName", which swaps the names as it does for a
    // member.
    if (attributes.mCount > 0) {
        if (!attributes.Name(0).Equals("InternalName"))
            RefuseAttribute(attributes, 0);
        if (attributes.mCount > 1)
            RefuseAttribute(attributes, 1);
        schemaClass->mExternalName = className;
        className = SXmlNameToString(attributes.Value(0));
    }
    schemaClass->mClassId = ClassIdOfName(className);
    schemaClass->mKind = 0;
    mMembers.clear();
    // From here until its end tag, start tags are read as members of this class.
    mOpenClass = std::move(schemaClass);
}
