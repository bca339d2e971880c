#pragma once
// LAbstractByteBag: a node of kind 4 that stands for a block of raw bytes in the document file. The
// tree keeps only where the bytes are; whoever loads the concrete object reads them from there.

#include "document/LAbstractNode.h"

class LAbstractByteBag final : public LAbstractNode {
public:
    explicit LAbstractByteBag(TClassId classId) noexcept : LAbstractNode(std::move(classId)) {}

    // The bytes stay in the file, so there is nothing to copy them from.
    TPtr<LAbstractNode> Clone() const override;
    std::int32_t Kind() const override { return NNodeKind::kByteBag; }
    // Bags read from the same file position are equal.
    bool Equals(const LAbstractNode &other, TDifference *difference) const override;
    // Records where the chunks start and passes over them: the bytes stay in the file.
    TPtr<LAbstractNode> Read(ABinStream &stream, const TDocumentSchema *schema) override;

    // The file position of the bytes; -1 until they are read.
    std::int32_t Position() const noexcept { return mPosition; }
    void SetPosition(std::int32_t position) noexcept { mPosition = position; }

private:
    std::int32_t mPosition = -1;
};
