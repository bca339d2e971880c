#pragma once
// AListMember: the node of one list element. It sits in the list's element chain and is the glue
// that holds the element, under an id unique in its list; documents name the element by that id.

#include "document/AGlue.h"
#include "shared/base/TList.h"

#include <cstdint>

class AListBase;

class AListMember final : public TListable, public AGlue {
public:
    AListMember(AListBase &list, std::int32_t id, TPtr<ACompound> element);

    std::int32_t Index() const override { return mId; }
    // The id in decimal.
    TString Name() const override;
    TString DisplayName() const override { return Name(); }
    ACompound *Owner() const override;
    // Takes the other element's id, then its content.
    void AssignFrom(AGlue &other, bool allMembers) override;

    std::int32_t Id() const noexcept { return mId; }
    AListBase &List() const noexcept { return *mList; }

private:
    AListBase *mList;
    std::int32_t mId;
};
