#pragma once
// AMemberBase: the glue of a compound member, embedded in the owning compound at the member's place.
// It learns its member definition when the owning compound links its member glues (before the class
// registry is linked it has none); through the definition it knows its name, its index and the
// compound that holds it, which it finds from its own address.

#include "document/AGlue.h"

class AComponentData;

class AMemberBase : public AGlue {
public:
    explicit AMemberBase(TPtr<ACompound> child = nullptr) : AGlue(std::move(child)) {}
    // Lets the child unlink itself first, then lets go of it as every glue does.
    ~AMemberBase() override;

    // The definition's; INT_MIN and empty without a definition.
    std::int32_t Index() const override;
    TString Name() const override;
    TString DisplayName() const override { return Name(); }
    // "mp" and the member name, the name the member has in its class's source; "Unregistered" without
    // a definition.
    TString SourceName() const override;
    // Null without a definition.
    ACompound *Owner() const override;
    bool IsRegistered() const override { return mDescriptor != nullptr; }

    const AComponentData *Descriptor() const noexcept { return mDescriptor; }
    void SetDescriptor(const AComponentData *descriptor) noexcept { mDescriptor = descriptor; }

private:
    // Not owned: definitions live as long as the class registry.
    const AComponentData *mDescriptor = nullptr;
};
