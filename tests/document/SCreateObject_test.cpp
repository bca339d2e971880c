/*
 * Creates compound objects from class names and checks the type, description and reference count
 * of what comes back. One pointer is passed to call after call, so the checks also cover what
 * becomes of the object it held before.
 */
#include "document/SCreateObject.h"

#include "LinkedRegistry.h"
#include "document/ACompound.h"
#include "document/AFileRef.h"
#include "document/ATestCompound.h"
#include "document/TClassDescription.h"

#include <gtest/gtest.h>

namespace {

TEST(SCreateObject, MakesObjectsOfConcreteClassesOnly) {
    SLinkRegistryOnce();
    TPtr<ACompound> object;
    SCreateObject(object, TClassId(TString("TestCompound")));
    ASSERT_NE(dynamic_cast<ATestCompound *>(object.Get()), nullptr);
    EXPECT_EQ(object->ClassDescription(), &STestCompoundDescription());
    // The pointer passed in holds the single reference; creation leaves no other behind.
    EXPECT_EQ(object->GetReferenceCount(), 1);

    SCreateObject(object, TClassId(TString("FileRef")));
    EXPECT_NE(dynamic_cast<AFileRef *>(object.Get()), nullptr);

    // The abstract base and unknown names give nothing, and what the pointer held is released.
    SCreateObject(object, TClassId(TString("Compound")));
    EXPECT_FALSE(object);
    SCreateObject(object, TClassId(TString("NoSuchClass")));
    EXPECT_FALSE(object);

    // The new object has the class of the object asked, although the result is typed as the base.
    TPtr<ACompound> copy = ATestCompound::Create()->CreateInstance();
    EXPECT_NE(dynamic_cast<ATestCompound *>(copy.Get()), nullptr);
}

} // namespace
