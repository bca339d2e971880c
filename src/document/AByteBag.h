#pragma once
// AByteBag: the registered abstract base of raw byte storage in documents ("ByteBag"). The bytes are
// stored as a sequence of counted chunks; a concrete bag keeps them as it likes behind GetChunk and
// PutChunk.

#include "document/ACompound.h"
#include "shared/base/TArray.h"

#include <cstdint>

class LAbstractByteBag;

class AByteBag : public ACompound {
public:
    // The bytes of chunk index, with their count in length; a length of 0 or below: no more chunks.
    // The scratch may hold the bytes (in the stream's byte order, for the swap flag).
    virtual const unsigned char *GetChunk(std::int32_t &length, TArray<unsigned char> &scratch, std::int32_t index,
                                          int swap) = 0;
    // Chunk index during loading; length 0 ends the loading.
    virtual void PutChunk(std::int32_t length, const unsigned char *bytes, std::int32_t index, int swap) = 0;

    void WriteBinary(ABinStream &stream) override;
    void ReadBinary(ABinStream &stream, const TDocumentSchema *schema) override;
    // Written right after the " =" of the member line.
    void WriteText(ATextStream &stream) override;
    void ReadText(ATextStream &stream) override;
    // Refused: XML has no form for a byte bag.
    void WriteXml(AXmlStream &stream) override;
    // Reads the chunks where the node tree's reader found them; no load-start or end-of-load step.
    void ReadBinaryAt(const LAbstractByteBag &node, ABinStream &stream);
    // A byte-bag node of a binary stream's node tree holds only where its bytes are: they are read
    // from there (ReadBinaryAt), and the device goes back to where it was. Other nodes load nothing.
    void LoadFromNode(const LAbstractNode &node, AStream &stream) override;

    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override;
    std::int32_t ModelKind() const override { return -2; }
    TPtr<ACompound> CreateInstance() const override { return nullptr; }
    std::uint32_t ObjectSize() const override { return sizeof(AByteBag); }

protected:
    AByteBag() = default;

private:
    // Hands each chunk to write; answers the length that ended the chunks.
    template <class F> std::int32_t ForEachChunk(int swap, F &&write);
    void ReadChunks(ABinStream &stream);

    // Grows to the largest chunk read, never shrinks.
    TArray<unsigned char> mScratch;
};
