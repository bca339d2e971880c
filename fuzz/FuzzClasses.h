#pragma once
// The document classes the document fuzz targets read and the seed writer saves: a record with a
// member of every base type and of every member flag, an element class that packs itself (so that
// arrays of it stay compact), a list that takes elements of any class (itself included), a byte bag
// that keeps its chunks, and an archive that holds a record and a bag (a bag cannot go into XML).
// They are marked used, so they belong to the current schema and to the schema the XML reader uses.

#include "document/AByteBag.h"
#include "document/ACompound.h"
#include "document/AListBase.h"
#include "document/AMemberBase.h"
#include "document/IRemoteableArrayTranslator.h"
#include "document/TBasicPoint.h"
#include "document/TBasicRect.h"
#include "document/TClassId.h"
#include "shared/base/TArray.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <vector>

namespace fuzzing {

class AFuzzItem : public ACompound, public IRemoteableArrayTranslator {
public:
    AFuzzItem() { LinkMemberGlues(); }
    static TPtr<AFuzzItem> Create();

    std::int32_t PackedElementSize() const override { return 4; }
    void WritePackedElement(void *address) const override;
    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
    std::uint32_t ObjectSize() const override { return sizeof(AFuzzItem); }

    int mValue = 0;
    TString mLabel;
};

class AFuzzItems : public AListBase {
public:
    static TPtr<AFuzzItems> Create();

    bool IsLegalElementClass(const TClassDescription &) const override { return true; }
    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
};

class AFuzzBag : public AByteBag {
public:
    static TPtr<AFuzzBag> Create();

    const unsigned char *GetChunk(std::int32_t &length, TArray<unsigned char> &scratch, std::int32_t index,
                                  int swap) override;
    void PutChunk(std::int32_t length, const unsigned char *bytes, std::int32_t index, int swap) override;
    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }

    std::vector<TArray<unsigned char>> mChunks;

private:
    std::vector<TArray<unsigned char>> mLoading;
};

class AFuzzRecord : public ACompound {
public:
    AFuzzRecord() { LinkMemberGlues(); }
    static TPtr<AFuzzRecord> Create();

    AFuzzItem &Item() const { return static_cast<AFuzzItem &>(*mpItem.Child()); }
    AFuzzItems &Items() const { return static_cast<AFuzzItems &>(*mpItems.Child()); }

    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
    std::uint32_t ObjectSize() const override { return sizeof(AFuzzRecord); }

    bool mFlag = false;
    int mCount = 0;
    float mLevel = 0.0f;
    char16_t mLetter = 0;
    TString mName;
    TBasicPoint<int> mWhere;
    TBasicRect<int> mBox;
    double mRatio = 0.0;
    long long mBig = 0;
    TClassId mKind;
    TArray<signed char> mBytes;
    TArray<unsigned char> mOctets;
    TArray<short> mShorts;
    TArray<unsigned short> mUnits;
    TArray<int> mInts;
    TArray<unsigned int> mWords;
    TArray<float> mLevels;
    TArray<bool> mBits;
    // Not read back; not written at all.
    int mSkipped = 0;
    int mScratch = 0;
    AMemberBase mpItem{AFuzzItem::Create()};
    AMemberBase mpItems{AFuzzItems::Create()};
};

class AFuzzArchive : public ACompound {
public:
    AFuzzArchive() { LinkMemberGlues(); }
    static TPtr<AFuzzArchive> Create();

    AFuzzRecord &Record() const { return static_cast<AFuzzRecord &>(*mpRecord.Child()); }
    AFuzzBag &Blob() const { return static_cast<AFuzzBag &>(*mpBlob.Child()); }

    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
    std::uint32_t ObjectSize() const override { return sizeof(AFuzzArchive); }

    AMemberBase mpRecord{AFuzzRecord::Create()};
    AMemberBase mpBlob{AFuzzBag::Create()};
};

} // namespace fuzzing
