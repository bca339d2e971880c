/*
 * Describes a small family of document classes to the framework and implements their creation,
 * packing and chunk storage. Each class has one static TClassDescription with its name, a factory
 * and, for the compounds that have members of their own, a function that registers those members
 * by offset. ClassDescription() hands that object out, so code holding only an ACompound can reach
 * the member list. Instances come from Create, which passes through Made. The byte bag stands
 * apart: its content is not registered as members but travels through GetChunk and PutChunk.
 */
#include "FuzzClasses.h"

#include "document/BaseTypes.h"
#include "document/SMemberOffset.h"
#include "document/TClassDescription.h"

#include <cstring>

namespace fuzzing {

namespace {

// The object gets its owning TPtr before OnCreated runs, so it is held throughout that call. Every
// Create uses this; the sample objects in the Define functions are plain locals and skip
// OnCreated.
template <class T> TPtr<T> Made(T *object) {
    TPtr<T> made(object);
    made->OnCreated();
    return made;
}

// Declared ahead because the descriptions take these functions' addresses while the functions
// themselves fill in the descriptions.
void DefineItem();
void DefineRecord();
void DefineArchive();

TClassDescription gItem{"AFuzzItem", [] { return TPtr<ACompound>(AFuzzItem::Create()); }, DefineItem,
                        NClassKind::kCompound};
// The list and the bag pass nullptr for the defining function, as they register no members of
// their own, and name a base description instead.
TClassDescription gItems{"AFuzzItems", [] { return TPtr<ACompound>(AFuzzItems::Create()); }, nullptr, NClassKind::kList,
                         &SListBaseDescription()};
TClassDescription gBag{"AFuzzBag", [] { return TPtr<ACompound>(AFuzzBag::Create()); }, nullptr, NClassKind::kByteBag,
                       &SByteBagDescription()};
TClassDescription gRecord{"AFuzzRecord", [] { return TPtr<ACompound>(AFuzzRecord::Create()); }, DefineRecord,
                          NClassKind::kCompound};
TClassDescription gArchive{"AFuzzArchive", [] { return TPtr<ACompound>(AFuzzArchive::Create()); }, DefineArchive,
                           NClassKind::kCompound};

// T is deduced from the member pointer and selects the class id, so changing a member's type in
// the header changes its registered type too. The offset is measured on a live sample, because C++
// has no portable conversion from a member pointer to a number.
template <class C, class T>
void AddBase(TClassDescription &description, const C &sample, T C::*member, const char *sourceName,
             std::int32_t flags = 0, const char *xmlName = nullptr) {
    TClassDescription::AddMember(description, -1, -1, SMemberOffset(sample, member), sourceName, xmlName,
                                 SBaseTypeClassId<T>(), NClassKind::kBaseValue, flags);
}

// An AMemberBase does not reveal its child's class, so the name and kind are given by hand and
// must agree with what the member's initialiser creates. The name goes without the leading A:
// "FuzzItem" for the class described as "AFuzzItem".
template <class C>
void AddCompound(TClassDescription &description, const C &sample, AMemberBase C::*member, const char *sourceName,
                 const char *className, std::int32_t type) {
    TClassDescription::AddMember(description, -1, -1, SMemberOffset(sample, member), sourceName, nullptr,
                                 TClassId(TString(className)), type, 0);
}

void DefineItem() {
    gItem.MarkUsed();
    const AFuzzItem sample;
    AddBase(gItem, sample, &AFuzzItem::mValue, "mValue");
    AddBase(gItem, sample, &AFuzzItem::mLabel, "mLabel", NMemberFlag::kXmlAttribute);
}

void DefineRecord() {
    gRecord.MarkUsed();
    // Constructing the sample also creates its child item and item list through their
    // initialisers.
    const AFuzzRecord sample;
    AddBase(gRecord, sample, &AFuzzRecord::mFlag, "mFlag", NMemberFlag::kXmlAttribute);
    AddBase(gRecord, sample, &AFuzzRecord::mCount, "mCount");
    AddBase(gRecord, sample, &AFuzzRecord::mLevel, "mLevel");
    AddBase(gRecord, sample, &AFuzzRecord::mLetter, "mLetter", NMemberFlag::kXmlAttribute);
    AddBase(gRecord, sample, &AFuzzRecord::mName, "mName");
    AddBase(gRecord, sample, &AFuzzRecord::mWhere, "mWhere");
    AddBase(gRecord, sample, &AFuzzRecord::mBox, "mBox");
    // The one member whose XML name differs from its source name.
    AddBase(gRecord, sample, &AFuzzRecord::mRatio, "mRatio", 0, "RatioXml");
    AddBase(gRecord, sample, &AFuzzRecord::mBig, "mBig");
    AddBase(gRecord, sample, &AFuzzRecord::mKind, "mKind");
    AddBase(gRecord, sample, &AFuzzRecord::mBytes, "mBytes");
    AddBase(gRecord, sample, &AFuzzRecord::mOctets, "mOctets");
    AddBase(gRecord, sample, &AFuzzRecord::mShorts, "mShorts");
    AddBase(gRecord, sample, &AFuzzRecord::mUnits, "mUnits");
    AddBase(gRecord, sample, &AFuzzRecord::mInts, "mInts");
    AddBase(gRecord, sample, &AFuzzRecord::mWords, "mWords");
    AddBase(gRecord, sample, &AFuzzRecord::mLevels, "mLevels");
    AddBase(gRecord, sample, &AFuzzRecord::mBits, "mBits");
    // These two differ in a node tree: SNodeTreeOf leaves out transient members only, so mSkipped
    // still appears there.
    AddBase(gRecord, sample, &AFuzzRecord::mSkipped, "mSkipped", NMemberFlag::kNotRead);
    AddBase(gRecord, sample, &AFuzzRecord::mScratch, "mScratch", NMemberFlag::kTransient);
    AddCompound(gRecord, sample, &AFuzzRecord::mpItem, "mpItem", "FuzzItem", NClassKind::kCompound);
    AddCompound(gRecord, sample, &AFuzzRecord::mpItems, "mpItems", "FuzzItems", NClassKind::kList);
}

void DefineArchive() {
    gArchive.MarkUsed();
    const AFuzzArchive sample;
    AddCompound(gArchive, sample, &AFuzzArchive::mpRecord, "mpRecord", "FuzzRecord", NClassKind::kCompound);
    AddCompound(gArchive, sample, &AFuzzArchive::mpBlob, "mpBlob", "FuzzBag", NClassKind::kByteBag);
}

} // namespace

TPtr<AFuzzItem> AFuzzItem::Create() { return Made(new AFuzzItem); }
TPtr<AFuzzItems> AFuzzItems::Create() { return Made(new AFuzzItems); }
TPtr<AFuzzBag> AFuzzBag::Create() { return Made(new AFuzzBag); }
TPtr<AFuzzRecord> AFuzzRecord::Create() { return Made(new AFuzzRecord); }
TPtr<AFuzzArchive> AFuzzArchive::Create() { return Made(new AFuzzArchive); }

// Must write exactly the 4 bytes that PackedElementSize promises. memcpy keeps this valid for an
// unaligned address; mLabel has no place in the packed form.
void AFuzzItem::WritePackedElement(void *address) const { std::memcpy(address, &mValue, sizeof mValue); }

// Past the last chunk it returns null with length 0, which callers such as SByteBagTree take as
// the end. The pointer refers into mChunks, not to the scratch array, so it holds only while
// mChunks is unchanged.
const unsigned char *AFuzzBag::GetChunk(std::int32_t &length, TArray<unsigned char> &, std::int32_t index, int) {
    if (index < 0 || static_cast<std::size_t>(index) >= mChunks.size()) {
        length = 0;
        return nullptr;
    }
    const TArray<unsigned char> &chunk = mChunks[static_cast<std::size_t>(index)];
    length = chunk.Size();
    return chunk.Data();
}

// Chunks of 3 and 5 bytes arrive as indexes 0 and 1, then a length of 0 completes the load. Until
// then mChunks keeps its previous content. Chunks are stored in order of arrival; apart from 0,
// the index is not looked at.
void AFuzzBag::PutChunk(std::int32_t length, const unsigned char *bytes, std::int32_t index, int) {
    // Index 0 starts a new load and drops whatever an unfinished one left behind.
    if (index == 0)
        mLoading.clear();
    if (length <= 0) {
        mChunks = std::move(mLoading);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        mLoading.clear();
        return;
    }
    mLoading.emplace_back(bytes, length);
}

// Defined here because the descriptions are in this file's unnamed namespace and the header cannot
// name them.
TClassDescription *AFuzzItem::ClassDescription() const { return &gItem; }
TClassDescription *AFuzzItems::ClassDescription() const { return &gItems; }
TClassDescription *AFuzzBag::ClassDescription() const { return &gBag; }
TClassDescription *AFuzzRecord::ClassDescription() const { return &gRecord; }
TClassDescription *AFuzzArchive::ClassDescription() const { return &gArchive; }

} // namespace fuzzing
