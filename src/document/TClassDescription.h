#pragma once
// The registry of document classes: one description per class, made during static initialisation and
// appended to the process-wide list in the order of the start-up step. The class id is the name without
// its leading 'A'.
//
// Only the registration exists so far: the five classes of the framework register their names in the
// designed order; their bases, factories and member definitions come with the document model.

#include "shared/base/AObject.h"

#include <string>
#include <vector>

class TClassDescription {
public:
    using TFactory = AObject *(*)();
    using TMemberDefinition = void (*)(TClassDescription &description);

    // The name must be an ASCII constant of static lifetime.
    TClassDescription(const char *name, const TClassDescription *base, TFactory factory,
                      TMemberDefinition defineMembers);
    TClassDescription(const TClassDescription &) = delete;
    TClassDescription &operator=(const TClassDescription &) = delete;

    const char *GetName() const { return mName; }
    std::string GetClassId() const;
    const TClassDescription *GetBase() const { return mBase; }
    TFactory GetFactory() const { return mFactory; }
    TMemberDefinition GetMemberDefinition() const { return mDefineMembers; }

private:
    const char *mName;
    const TClassDescription *mBase;
    TFactory mFactory;
    TMemberDefinition mDefineMembers;
};

// Every registered description, in registration order.
const std::vector<const TClassDescription *> &SDocumentClasses();

// The descriptions of the framework's own classes.
const TClassDescription &STestCompoundDescription();
const TClassDescription &SCompoundDescription();
const TClassDescription &SFileRefDescription();
const TClassDescription &SListBaseDescription();
const TClassDescription &SByteBagDescription();
