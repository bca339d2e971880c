/*
 * Turns the parser's element callbacks into a node tree, using a stack with one frame per open
 * element. A start callback looks the element up in the document's schema, builds an empty node
 * and pushes its frame; the end callback pops that frame and attaches the node to the one below,
 * so a child is complete before its owner receives it. The root element only fixes the versions
 * and the schema and gets no frame, so the class element under it becomes the document node. A
 * TException raised on the way ends the parse through StopWithError.
 */
#include "document/TXmlCompoundParser.h"

#include "document/BaseTypes.h"
#include "document/LAbstractBaseType.h"
#include "document/LAbstractCompound.h"
#include "document/LAbstractListBase.h"
#include "document/LGrowingMemory.h"
#include "document/SDocumentWorkHook.h"
#include "document/SMakeCompactArray.h"
#include "document/TDocumentSchema.h"
#include "document/VersionStepQueries.h"
#include "document/XmlReaderTools.h"
#include "shared/base/SFormat.h"
#include "shared/base/TException.h"
#include "streams/AUsageDataWriter.h"

#include <algorithm>
#include <cstdio>

namespace {

// These numbers double as the schema's member types: BeginMemberElement copies mType straight into
// the frame's kind, so the two ranges must stay in step.
constexpr std::int32_t kKindCompound = 0;
constexpr std::int32_t kKindList = -1;
constexpr std::int32_t kKindByteBag = -2;
constexpr std::int32_t kKindArray = -3;
constexpr std::int32_t kKindBaseType = -4;
constexpr std::int32_t kNewestMajorVersion = 5;
constexpr std::int32_t kOldestMajorVersion = 4;

// The schema reader sets an external name only for a member with an "InternalName" attribute; for
// the others the internal name is also the XML name.
const TString &XmlNameOf(const TCompoundModel::TMemberModel &member) {
    return member.mExternalName.IsEmpty() ? member.mName : member.mExternalName;
}

const TCompoundModel::TMemberModel *FindMember(const TCompoundModel *model, const TString &xmlName) {
    if (model == nullptr)
        return nullptr;
    const auto found =
        std::find_if(model->mMembers.begin(), model->mMembers.end(),
                     [&](const TCompoundModel::TMemberModel &member) { return XmlNameOf(member) == xmlName; });
    return found == model->mMembers.end() ? nullptr : &*found;
}

// The "Id" of a list element: "%d" over at most 63 characters to a non-negative number.
std::int32_t ElementIdOf(const TXmlStringRef &value) {
    std::int32_t id = 0;
    if (!SXmlViewToInt(value, id) || id < 0)
        SThrowXmlReadError(TString("Illegal value for 'Id' attribute"));
    return id;
}

// Empty text counts as blank too.
bool AllBlanks(const TXmlStringRef &text) {
    for (const char byte : text.View())
        if (!SIsXmlBlank(static_cast<std::uint8_t>(byte)))
            return false;
    return true;
}

} // namespace

// The buffer stays open for writing between elements, so that OnCharacterData can append at once;
// EndElement opens it for reading only while it decodes and then restores this state.
TXmlCompoundParser::TXmlCompoundParser() : mCharacters(LGrowingMemory::Create()) {
    mCharacters->Open(AStreamDevice::kOpenWrite);
}

TXmlCompoundParser::~TXmlCompoundParser() = default;

// Equal change counts mean that the schema describes the document's own revision, so an unknown
// name there is a defect and not a difference between revisions. False while no schema is known.
bool TXmlCompoundParser::IsSchemaRevision() const {
    return mSchema != nullptr && mDocumentChangeCount == mSchema->ChangeCount();
}

// Only the first error is kept; a later one does not overwrite its message.
void TXmlCompoundParser::OnError(int code, const TString &message) {
    (void)code;
    if (!mHasError) {
        mHasError = true;
        mErrorText = message;
    }
}

void TXmlCompoundParser::OnStartElement(const TXmlStringRef &name, const TXmlAttributes &attributes) {
    try {
        StartElement(name, attributes);
    } catch (const TException &exception) {
        StopWithError(exception.GetMessage());
    }
}

void TXmlCompoundParser::OnEndElement(const TXmlStringRef &name) {
    (void)name;
    try {
        EndElement();
    } catch (const TException &exception) {
        StopWithError(exception.GetMessage());
    }
}

void TXmlCompoundParser::OnCharacterData(const TXmlStringRef &text) {
    try {
        // Blank pieces are dropped before the check for wanted text, so indentation between
        // elements is no error. Inside an array value it drops line breaks that arrive alone:
        // "AB", a newline and "CD" leave "ABCD" in the buffer.
        if ((!mFrames.empty() && mFrames.back().mSkip) || AllBlanks(text))
            return;
        SCallDocumentWorkHook();
        // Text is accepted only directly inside a base value of an array type; under the root,
        // where no frame is open, it is refused as well.
        if (mFrames.empty() || !mFrames.back().mWantsText)
            return StopWithError(TString("Unexpected character data"));
        // Expat may deliver one text in several calls, so the pieces are only gathered here and
        // decoded when the element ends.
        mCharacters->Write(text.mData, text.mLength);
    } catch (const TException &exception) {
        StopWithError(exception.GetMessage());
    }
}

void TXmlCompoundParser::StartElement(const TXmlStringRef &rawName, const TXmlAttributes &attributes) {
    SCallDocumentWorkHook();
    // The frames need no bound of their own: the XML reader underneath refuses elements nested
    // deeper than the document readers' limit, the root element included.
    const TString name = SXmlNameToString(rawName);
    if (!mFrames.empty()) {
        TFrame &top = mFrames.back();
        // Every element below a skipped one pushes a skip frame of its own. Each end callback pops
        // exactly one frame, so without these the stack would lose its place after the first
        // nested end.
        if (top.mSkip) {
            TFrame skipped;
            skipped.mSkip = true;
            mFrames.push_back(std::move(skipped));
            return;
        }
        switch (top.mKind) {
        case kKindBaseType:
            SThrowXmlReadError(TString("Base types can't have children"));
        // List elements get the list's frame, because their "Id" attributes are checked against
        // it; array elements carry no ids and get null.
        case kKindList:
            return BeginClassElement(name, attributes, &top);
        case kKindArray:
            return BeginClassElement(name, attributes, nullptr);
        default:
            break;
        }
        const TString memberName = SXmlSplitTag(name);
        const TCompoundModel::TMemberModel *member = FindMember(top.mModel, memberName);
        // An unknown element is skipped with its whole subtree, even in the schema's own revision,
        // where it is only reported as usage data. An unknown attribute in that same case stops
        // the parse, see ReadAttributes.
        if (member == nullptr && IsSchemaRevision())
            SSendUsageDataText(SMakeCorruptDocumentEvent(SFormat(TFormatter("Unexpected node '$1'").Arg(name))));
        TFrame frame;
        frame.mSkip = member == nullptr;
        if (member != nullptr)
            BeginMemberElement(frame, *member, attributes);
        mFrames.push_back(std::move(frame));
        return;
    }
    // With the root seen and no frame open, this element is a direct child of the root. The first
    // becomes the document; mDocumentNode is set when it ends, so a second one is refused.
    if (mRootSeen) {
        if (mDocumentNode)
            SThrowXmlReadError(TString("More than one document in one stream"));
        return BeginClassElement(name, attributes, nullptr);
    }
    StartRoot(name, attributes);
}

void TXmlCompoundParser::StartRoot(const TString &name, const TXmlAttributes &attributes) {
    if (name != TString("Zorvant"))
        SThrowXmlReadError("Expected 'Zorvant' root node, got '$1' instead", name);
    mMajorVersion = SXmlRequiredIntAttribute(attributes, "MajorVersion");
    mMinorVersion = SXmlRequiredAttribute(attributes, "MinorVersion");
    // Stops before the version checks, so the header of a document with an unsupported version can
    // still be read without an error.
    if (mHeaderOnly)
        return Stop();
    mDocumentChangeCount = SXmlIntAttribute(attributes);
    mCreator = SXmlCreatorAttribute(attributes, TString());
    // Only 4 and 5 pass. Major version 6 also sets mNewerMajor before the throw, while 3 gives the
    // error alone.
    if (mMajorVersion != kOldestMajorVersion && mMajorVersion != kNewestMajorVersion) {
        if (mMajorVersion > kNewestMajorVersion)
            mNewerMajor = true;
        SThrowXmlReadError(TString("Unsupported MajorVersion (") + TString::FromInt(mMajorVersion) + TString(")"));
    }
    mSchema = SSchemaOfVersion(mMinorVersion);
    if (mSchema == nullptr) {
        mUnsupportedMinor = mMinorVersion;
        SThrowXmlReadError("Unsupported MinorVersion ($1)", mMinorVersion);
    }
    // Set only after the schema is found, so BeginClassElement and BeginMemberElement can use
    // mSchema without a null check.
    mRootSeen = true;
}

void TXmlCompoundParser::BeginClassElement(const TString &name, const TXmlAttributes &attributes, TFrame *listFrame) {
    const TCompoundModel *model = mSchema->FindByXmlName(name);
    if (model == nullptr) {
        // The flag separates a document from a later revision from one with a wrong class name:
        // with a schema at change count 10, an unknown class in a document at 12 sets it, in one
        // at 10 it does not.
        if (mSchema->ChangeCount() < mDocumentChangeCount)
            mNewerSchema = true;
        SThrowXmlReadError("Unknown class '$1' encountered", name);
    }
    TFrame frame;
    // Node and model must be in place before ReadAttributes, which finds the members in the model
    // and adds their values to the node.
    frame.mNode = LAbstractNode::Create(model->mClassId, NNodeKind::kCompound);
    frame.mModel = model;
    frame.mKind = kKindCompound;
    ReadAttributes(frame, attributes, listFrame);
    mFrames.push_back(std::move(frame));
}

void TXmlCompoundParser::BeginMemberElement(TFrame &frame, const TCompoundModel::TMemberModel &member,
                                            const TXmlAttributes &attributes) {
    // The tree uses internal names, even where the XML element carried the external one.
    frame.mMemberName = member.mName;
    // A base type id decides before the member's type does: such a frame gets the base-type kind
    // whatever mType says, and so refuses child elements.
    if (SIsBaseTypeId(member.mClassId.Id())) {
        frame.mKind = kKindBaseType;
        frame.mNode = TPtr<LAbstractNode>(new LAbstractBaseType(member.mClassId));
        // Ids from kArray8 upwards keep their value in the element's text, which is complete only
        // at the end tag; the lower ones keep it in attributes and are read now.
        if (member.mClassId.Id() >= NBaseTypeId::kArray8)
            frame.mWantsText = true;
        else
            ReadBaseValueAttributes(*frame.mNode, attributes);
        return;
    }
    frame.mKind = member.mType;
    switch (member.mType) {
    case kKindArray:
        if (!NDocumentVersions::SIsTranslatedClass(member.mTranslatorClassId)) {
            if (const TPtr<LAbstractCompactArray> packed =
                    SMakeCompactArray(member.mClassId, member.mTranslatorClassId)) {
                // The packed array is filled through the same InsertElement call in EndElement as
                // an array of nodes.
                frame.mNode = TPtr<LAbstractNode>(packed.Get());
                return;
            }
        }
        // A class a version step rewrites, or one that cannot be packed, keeps its elements as nodes.
        frame.mNode = LAbstractNode::Create(member.mClassId, NNodeKind::kArray);
        return;
    case kKindByteBag:
        SThrowXmlReadError(TString("ByteBags are not supported in XML streams"));
    case kKindList:
        frame.mNode = LAbstractNode::Create(member.mClassId, NNodeKind::kList);
        return;
    case kKindCompound:
        frame.mNode = LAbstractNode::Create(member.mClassId, NNodeKind::kCompound);
        // The element is named after the member, so the model is found by the member's class name
        // and not by the XML name as in BeginClassElement.
        frame.mModel = mSchema->FindByName(member.mClassId.Name());
        if (frame.mModel == nullptr)
            SThrowXmlReadError("Unknown class '$1' encountered", member.mClassId.Name());
        ReadAttributes(frame, attributes, nullptr);
        return;
    default:
        SThrowXmlReadError(TString("The document appears to be corrupt."));
    }
}

void TXmlCompoundParser::ReadBaseValueAttributes(LAbstractNode &node, const TXmlAttributes &attributes) {
    auto &value = static_cast<LAbstractBaseType &>(node);
    switch (node.ClassId().Id()) {
    case NBaseTypeId::kPoint: {
        TBasicPoint<int> point;
        point.mX = SXmlRequiredIntAttribute(attributes, "X");
        point.mY = SXmlRequiredIntAttribute(attributes, "Y");
        return SXmlStoreValue(value, point);
    }
    case NBaseTypeId::kRect: {
        TBasicRect<int> rect;
        rect.mTop = SXmlRequiredIntAttribute(attributes, "Top");
        rect.mLeft = SXmlRequiredIntAttribute(attributes, "Left");
        rect.mBottom = SXmlRequiredIntAttribute(attributes, "Bottom");
        rect.mRight = SXmlRequiredIntAttribute(attributes, "Right");
        return SXmlStoreValue(value, rect);
    }
    case NBaseTypeId::kClassId: {
        TClassId classId;
        classId.SetName(SXmlRequiredAttribute(attributes, "Name"));
        return SXmlStoreValue(value, classId);
    }
    // Other base types hold their whole value in one "Value" attribute.
    default:
        return SXmlParseBaseValue(value, SXmlRequiredAttribute(attributes, "Value"));
    }
}

// Each attribute that names a member becomes a base value node under the frame's node. A non-null
// listFrame means that the element sits in a list and that the id rules at the end apply.
void TXmlCompoundParser::ReadAttributes(TFrame &frame, const TXmlAttributes &attributes, TFrame *listFrame) {
    bool hasId = false;
    for (std::int32_t i = 0; i < attributes.mCount; ++i) {
        const TString name = SXmlNameToString(attributes.Name(i));
        // Taken before the member lookup, so within a list "Id" is the element's id; elsewhere it
        // is looked up like any other attribute.
        if (listFrame != nullptr && name == TString("Id")) {
            frame.mElementId = ElementIdOf(attributes.Value(i));
            hasId = true;
            continue;
        }
        const TCompoundModel::TMemberModel *member = FindMember(frame.mModel, name);
        if (member == nullptr) {
            // A document of another revision may have attributes this schema lacks, and they are
            // ignored; in the same revision they are an error.
            if (IsSchemaRevision())
                SThrowXmlReadError("Unknown attribute '$1'", name);
            continue;
        }
        if (!SIsSimpleBaseTypeId(member->mClassId.Id()))
            SThrowXmlReadError("Attribute value for non-base type: '$1'", name);
        const TPtr<LAbstractNode> value(new LAbstractBaseType(member->mClassId));
        SXmlParseBaseValue(static_cast<LAbstractBaseType &>(*value), SXmlTextToString(attributes.Value(i)));
        frame.mNode->AddMember(value.Get(), member->mName);
    }
    if (listFrame == nullptr)
        return;
    // Before major version 5 ids are optional, but a list must have them on all elements or on
    // none: after a first element without one, a second with "Id" is refused. The count is still 0
    // while the first element starts, since EndElement inserts it only when it ends.
    if (mMajorVersion < kNewestMajorVersion) {
        // The first element decides for the whole list.
        if (listFrame->mNode->Count() == 0)
            listFrame->mIdsSeen = hasId;
        else if (listFrame->mIdsSeen != hasId)
            SThrowXmlReadError(TString("Some list members have Ids, others don't."));
    } else if (!hasId) {
        SThrowXmlReadError(TString("Not all list members have Ids."));
    }
}

void TXmlCompoundParser::EndElement() {
    // The root has no frame, so its end tag arrives here with an empty stack.
    if (mFrames.empty())
        return;
    // The frame is taken off first, so that the back of the stack is the owner the node goes to.
    TFrame frame = std::move(mFrames.back());
    mFrames.pop_back();
    if (frame.mSkip)
        return;
    if (frame.mModel != nullptr)
        mClassTable.emplace(frame.mModel->mClassId.Name(), frame.mModel);
    // Only array values gather text, so the buffer is empty for the others. An array element
    // without text skips the decoding and keeps the value its node was constructed with.
    if (!mCharacters->Bytes().empty()) {
        mCharacters->Close();
        mCharacters->Open(AStreamDevice::kOpenRead);
        // The destructor empties the buffer and reopens it for writing even when decoding throws;
        // otherwise this text would run into the next array value.
        struct TReopenForWriting {
            LGrowingMemory &mDevice;
            ~TReopenForWriting() {
                mDevice.Close();
                mDevice.Clear();
                mDevice.Open(AStreamDevice::kOpenWrite);
            }
        } reopen{*mCharacters};
        if (frame.mKind == kKindBaseType)
            SXmlDecodeArrayData(static_cast<LAbstractBaseType &>(*frame.mNode), *mCharacters);
    }
    // No owner is left, so this was the document element, and the finished tree is published.
    if (mFrames.empty()) {
        mDocumentNode = frame.mNode;
        return;
    }
    TFrame &owner = mFrames.back();
    switch (owner.mKind) {
    case kKindCompound:
        owner.mNode->AddMember(frame.mNode.Get(), frame.mMemberName);
        break;
    case kKindList:
        // Inserting at the current count appends, which keeps the document's order. Without an
        // "Id" attribute the element passes on the default kNewId.
        owner.mNode->InsertElement(frame.mNode.Get(), owner.mNode->Count(), frame.mElementId);
        break;
    case kKindArray:
        owner.mNode->InsertElement(frame.mNode.Get(), owner.mNode->Count(), LAbstractNode::kNewId);
        break;
    default:
        break;
    }
}
