/*
 * Moves a bag's bytes between a stream and the storage behind GetChunk and PutChunk, one counted
 * chunk at a time. Saving runs BeginSave, the chunks and EndSave. Loading from binary or text runs
 * BeginLoad, one PutChunk per chunk with a rising index, a closing PutChunk of length 0 and then
 * the end-of-load step if the stream asks for it. Both readers share mScratch, so a bag must copy
 * what PutChunk hands it before the next chunk overwrites the buffer.
 */
#include "document/AByteBag.h"

#include "document/ABinStream.h"
#include "document/ATextStream.h"
#include "document/LAbstractByteBag.h"
#include "document/SaveRefusals.h"
#include "document/TClassDescription.h"
#include "streams/AStreamDevice.h"

// With chunks of 5 and 3 bytes, write runs for index 0 and 1, and the call for index 2 ends the
// loop with its length. The bytes may lie in scratch, which the next GetChunk can refill, so write
// must finish with them before it returns.
template <class F> std::int32_t AByteBag::ForEachChunk(int swap, F &&write) {
    TArray<unsigned char> scratch;
    std::int32_t length = 0;
    for (std::int32_t index = 0;; ++index) {
        const unsigned char *bytes = GetChunk(length, scratch, index, swap);
        if (length <= 0)
            return length;
        write(bytes, length);
    }
}

void AByteBag::WriteBinary(ABinStream &stream) {
    BeginSave();
    const std::int32_t endMark = ForEachChunk(stream.GetSwap(), [&](const unsigned char *bytes, std::int32_t length) {
        stream.Write(length);
        stream.WriteRaw(bytes, length);
    });
    // ReadChunks stops at a count of 0 or below, so the length that ended the chunks can be stored
    // unchanged as the end mark.
    stream.Write(endMark);
    EndSave();
}

void AByteBag::ReadChunks(ABinStream &stream) {
    std::int32_t length = 0;
    std::int32_t index = 0;
    stream.Read(length);
    while (length > 0) {
        // The count comes from the document, so it is tested against what the stream can still
        // hold before the buffer grows to it.
        if (!stream.CanStillHold(length, 1))
            stream.ThrowArrayPastEnd();
        if (mScratch.Size() < length)
            mScratch.Resize(length);
        stream.ReadRaw(mScratch.WritableData(), length);
        // ReadRaw does not reverse single bytes, so the chunk is still in the stream's order and
        // the swap flag has to go with it.
        PutChunk(length, mScratch.Data(), index++, stream.GetSwap());
        stream.Read(length);
    }
    // The index here equals the number of chunks read; an empty bag gets just this call, with
    // index 0.
    PutChunk(0, mScratch.Data(), index, stream.GetSwap());
}

void AByteBag::ReadBinary(ABinStream &stream, const TDocumentSchema *schema) {
    BeginLoad(stream, schema);
    ReadChunks(stream);
    EndLoadIfAsked(stream);
}

void AByteBag::ReadBinaryAt(const LAbstractByteBag &node, ABinStream &stream) {
    stream.Device()->SetPosition(node.Position());
    ReadChunks(stream);
}

void AByteBag::LoadFromNode(const LAbstractNode &node, AStream &stream) {
    const auto *bag = dynamic_cast<const LAbstractByteBag *>(&node);
    auto *binary = dynamic_cast<ABinStream *>(&stream);
    if (bag == nullptr || bag->Position() < 0 || binary == nullptr)
        return;
    AStreamDevice &device = *binary->Device();
    // The position is noted before ReadBinaryAt moves the device, which the stream shares with
    // whatever else reads from it.
    const std::int64_t position = device.GetPosition();
    ReadBinaryAt(*bag, *binary);
    device.SetPosition(position);
}

void AByteBag::WriteText(ATextStream &stream) {
    BeginSave();
    SRefuseLevelsBeyondReaders(stream.Depth() + 1, *this);
    stream.OpenBlock();
    // Chunks of 5 and 3 bytes become two counted blocks inside the outer one. The closing brace
    // ends the sequence, so the length ForEachChunk returns is not written.
    ForEachChunk(stream.GetSwap(), [&](const unsigned char *bytes, std::int32_t length) {
        stream.WriteIndent();
        stream.Write(length);
        SRefuseLevelsBeyondReaders(stream.Depth() + 1, *this);
        stream.OpenBlock();
        stream.WriteRaw(bytes, length);
        stream.CloseBlock();
        stream.EndMember();
    });
    stream.CloseBlock();
    EndSave();
}

// The XML reader refuses a byte bag wherever it meets one.
void AByteBag::WriteXml(AXmlStream &) {
    SThrowSaveRefusal(*this, TString(), TString("ByteBags are not supported in XML streams"));
}

void AByteBag::ReadText(ATextStream &stream) {
    BeginLoad(stream, nullptr);
    stream.Expect(TString("{"));
    std::int32_t index = 0;
    while (!stream.ConsumeCloseBrace()) {
        std::int32_t length = 0;
        stream.Read(length);
        stream.Expect(TString("{"));
        // A text byte takes at least one character.
        if (!stream.CanStillHold(length, 1))
            stream.ThrowArrayPastEnd();
        if (length > 0 && mScratch.Size() < length)
            mScratch.Resize(length);
        stream.ReadRaw(mScratch.WritableData(), length);
        stream.Expect(TString("}"));
        stream.Expect(TString(";"));
        // The chunk is handed over after its closing brace and semicolon were found, so a chunk
        // with broken punctuation does not reach the bag.
        PutChunk(length, mScratch.Data(), index++, stream.GetSwap());
    }
    PutChunk(0, mScratch.Data(), index, stream.GetSwap());
    EndLoadIfAsked(stream);
}

TClassDescription *AByteBag::ClassDescription() const { return &SByteBagDescription(); }

TClassDescription *AByteBag::MemberDescription() const { return &SByteBagDescription(); }
