#pragma once
// TCompoundModel: the members of one compound class as readers, writers and schemas see them, without
// the places of the values in an object. Built from a class description, read from schema files.

#include "document/TClassId.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <vector>

class TCompoundModel {
public:
    struct TMemberModel {
        TString mName;
        TString mExternalName;
        TClassId mClassId;
        TClassId mTranslatorClassId;
        std::int32_t mType = 0;
    };

    TClassId mClassId;
    TString mExternalName;
    std::int32_t mKind = 0;
    std::vector<TMemberModel> mMembers;
};
