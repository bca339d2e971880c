#include "streams/TOwnerPtr.h"

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string sEvents;

class TTracked : public TForgetable {
public:
    ~TTracked() override { sEvents += "deleted;"; }
    void Unlink() override { sEvents += "unlinked;"; }
    void Forget() override {
        sEvents += "forgotten;";
        TForgetable::Forget();
    }
};

} // namespace

TEST(TOwnerPtr, ReleaseUnlinksBeforeTheLastCountGoes) {
    sEvents.clear();
    {
        TOwnerPtr<TTracked> owner(new TTracked());
        EXPECT_EQ(owner->GetReferenceCount(), 1);
        TOwnerPtr<TTracked> moved(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_TRUE(sEvents.empty());
    }
    EXPECT_EQ(sEvents, "unlinked;forgotten;deleted;");

    // A target held elsewhere too is unlinked but stays alive.
    sEvents.clear();
    TPtr<TTracked> shared(new TTracked());
    {
        TOwnerPtr<TTracked> owner(shared.Get());
        EXPECT_EQ(shared->GetReferenceCount(), 2);
    }
    EXPECT_EQ(sEvents, "unlinked;");
    EXPECT_EQ(shared->GetReferenceCount(), 1);

    TOwnerPtr<TTracked> reset(new TTracked());
    sEvents.clear();
    reset.Reset(new TTracked());
    EXPECT_EQ(sEvents, "unlinked;forgotten;deleted;");
}
