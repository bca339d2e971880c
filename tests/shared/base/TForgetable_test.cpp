/*
 * Checks how weak references follow the life of their target. The references to one target form a
 * doubly linked ring: GetWeakReferences gives the newest as its head, and GetNext leads on to
 * older ones. Copying, resetting, moving and destroying weak pointers relink this ring. When the
 * last strong pointer goes, Forget clears the references from the oldest to the newest, and only
 * then is the target destroyed. The probe types write these steps to sEvents, and SRing turns a
 * ring into a list that can be compared.
 */
#include "shared/base/TForgetable.h"

#include "shared/base/TPtr.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> sEvents;

// Records when it forgets and when it is destroyed, and whether its weak pointers were cleared
// by then.
struct TProbe : TForgetable {
    explicit TProbe(std::string name) : mName(std::move(name)) {}
    ~TProbe() override { sEvents.push_back("destroy " + mName + (GetWeakReferences() ? " (weak linked)" : "")); }
    void Forget() override {
        sEvents.push_back("forget " + mName);
        // The base method clears the references, so the event has to be recorded before it to
        // stand ahead of the "cleared" lines.
        TForgetable::Forget();
    }
    std::string mName;
};

// A weak pointer that reports when its target forgets it.
struct TRecordingWeakPtr : TWeakPtr<TProbe> {
    TRecordingWeakPtr(TProbe *target, std::string name) : TWeakPtr<TProbe>(target), mName(std::move(name)) {}
    void Forget() override {
        // The target is read before the base method resets it. A second call would find null and
        // record "twice".
        sEvents.push_back("cleared " + mName + (GetTarget() ? "" : " twice"));
        TWeakPtr<TProbe>::Forget();
    }
    std::string mName;
};

// The ring from the head along the next ones, checking each link back.
std::vector<const TForgetable::TWeakReference *> SRing(const TForgetable &target) {
    std::vector<const TForgetable::TWeakReference *> ring;
    const TForgetable::TWeakReference *head = target.GetWeakReferences();
    if (head == nullptr)
        return ring;
    const TForgetable::TWeakReference *reference = head;
    // The head is taken before the comparison, or the loop would end at once. The limit of 100
    // turns a ring that never returns to its head into a failed comparison instead of an endless
    // loop.
    do {
        EXPECT_EQ(reference->GetNext()->GetPrevious(), reference);
        EXPECT_EQ(reference->GetTarget(), &target);
        ring.push_back(reference);
        reference = reference->GetNext();
    } while (reference != head && ring.size() < 100);
    return ring;
}

using TRing = std::vector<const TForgetable::TWeakReference *>;

struct TForgetableTest : testing::Test {
    // The events are global, and probes destroyed at the end of an earlier test have added to
    // them.
    void SetUp() override { sEvents.clear(); }
};

} // namespace

TEST_F(TForgetableTest, LastReleaseClearsWeakPointersOldestFirstBeforeDestruction) {
    auto *probe = new TProbe("object");
    {
        TPtr<TProbe> strong(probe);
        TRecordingWeakPtr oldest(probe, "oldest");
        TRecordingWeakPtr middle(probe, "middle");
        TRecordingWeakPtr newest(probe, "newest");
        EXPECT_EQ(SRing(*probe), (TRing{&newest, &middle, &oldest}));
        // The ring is closed, so the oldest reference stands just before the head.
        EXPECT_EQ(probe->GetWeakReferences()->GetPrevious(), &oldest);

        // This drops the only strong reference and runs the whole sequence before the assignment
        // returns.
        strong = nullptr;
        EXPECT_EQ(sEvents, (std::vector<std::string>{"forget object", "cleared oldest", "cleared middle",
                                                     "cleared newest", "destroy object"}));
        for (const TRecordingWeakPtr *weak : {&oldest, &middle, &newest}) {
            EXPECT_FALSE(*weak);
            EXPECT_EQ(weak->Get(), nullptr);
            EXPECT_FALSE(weak->IsLinked());
        }
        // Destroying the cleared pointers now must not touch the destroyed object.
    }
    // Still five: the destructors of the three cleared pointers added no event.
    EXPECT_EQ(sEvents.size(), 5u);
}

TEST_F(TForgetableTest, DestroyedWeakPointerLeavesTheRing) {
    TProbe probe("object");
    TWeakPtr<TProbe> oldest(&probe);
    TWeakPtr<TProbe> middle(&probe);
    {
        TWeakPtr<TProbe> newest(&probe);
        EXPECT_EQ(SRing(probe), (TRing{&newest, &middle, &oldest}));
    }
    // The head moves to the next older reference.
    EXPECT_EQ(SRing(probe), (TRing{&middle, &oldest}));
    {
        // A copy enters as the newest reference, at the head, and not beside the pointer it was
        // copied from.
        TWeakPtr<TProbe> copy(middle);
        EXPECT_EQ(SRing(probe), (TRing{&copy, &middle, &oldest}));
    }
    EXPECT_EQ(SRing(probe), (TRing{&middle, &oldest}));
    EXPECT_EQ(middle.Get(), &probe);
}

TEST_F(TForgetableTest, ResetMovesBetweenRings) {
    TProbe first("first");
    TProbe second("second");
    TWeakPtr<TProbe> other(&first);
    TWeakPtr<TProbe> weak(&first);

    // Setting the same target again must not enter the pointer into the ring twice.
    weak.Reset(&first);
    EXPECT_EQ(SRing(first), (TRing{&weak, &other}));

    weak.Reset(&second);
    EXPECT_EQ(weak.Get(), &second);
    EXPECT_EQ(SRing(first), (TRing{&other}));
    EXPECT_EQ(SRing(second), (TRing{&weak}));

    weak = nullptr;
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_FALSE(weak.IsLinked());
    EXPECT_EQ(second.GetWeakReferences(), nullptr);

    weak = &first;
    // other already refers to first, so the assignment leaves it in its older place instead of
    // making it the head.
    other = weak;
    EXPECT_EQ(SRing(first), (TRing{&weak, &other}));
}

TEST_F(TForgetableTest, UnlinkLeavesTheRingButKeepsTheTarget) {
    TProbe probe("object");
    TWeakPtr<TProbe> older(&probe);
    TWeakPtr<TProbe> weak(&probe);
    weak.Unlink(&probe);
    EXPECT_FALSE(weak.IsLinked());
    EXPECT_EQ(weak.Get(), &probe);
    EXPECT_EQ(SRing(probe), (TRing{&older}));
    // A second Unlink must do nothing: the pointer has no neighbours left to join.
    weak.Unlink(&probe);
    EXPECT_EQ(SRing(probe), (TRing{&older}));
}

TEST_F(TForgetableTest, MovedWeakPointerTakesThePlaceInTheRing) {
    TProbe probe("object");
    {
        TWeakPtr<TProbe> only(&probe);
        TWeakPtr<TProbe> moved(std::move(only));
        EXPECT_EQ(only.Get(), nullptr);
        EXPECT_FALSE(only.IsLinked());
        EXPECT_EQ(moved.Get(), &probe);
        // A lone reference is its own neighbour on both sides. The move has to rewrite these
        // links, which otherwise would still hold the address of only.
        EXPECT_EQ(moved.GetNext(), &moved);
        EXPECT_EQ(moved.GetPrevious(), &moved);
        EXPECT_EQ(SRing(probe), (TRing{&moved}));
    }
    EXPECT_EQ(probe.GetWeakReferences(), nullptr);

    TWeakPtr<TProbe> oldest(&probe);
    TWeakPtr<TProbe> middle(&probe);
    TWeakPtr<TProbe> head(&probe);
    // The new pointer takes over the exact place of the old one, so the order in which references
    // are cleared does not change. A copy would have gone to the head.
    TWeakPtr<TProbe> movedMiddle(std::move(middle));
    EXPECT_EQ(SRing(probe), (TRing{&head, &movedMiddle, &oldest}));
    TWeakPtr<TProbe> movedHead(std::move(head));
    EXPECT_EQ(SRing(probe), (TRing{&movedHead, &movedMiddle, &oldest}));

    TWeakPtr<TProbe> assigned;
    // Move assignment keeps the place as well: assigned becomes the oldest, though it is linked
    // last.
    assigned = std::move(oldest);
    EXPECT_EQ(SRing(probe), (TRing{&movedHead, &movedMiddle, &assigned}));
    EXPECT_FALSE(oldest.IsLinked());
}

TEST_F(TForgetableTest, ObjectDestroyedByItsOwnerClearsItsWeakPointers) {
    TWeakPtr<TProbe> weak;
    {
        TProbe member("member");
        weak = &member;
    }
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_FALSE(weak.IsLinked());
    // Without a release nothing forgets: the references are cleared by the base destructor, after
    // the derived one.
    EXPECT_EQ(sEvents, (std::vector<std::string>{"destroy member (weak linked)"}));
}

TEST_F(TForgetableTest, DeleteForgetsFirst) {
    auto *probe = new TProbe("object");
    TWeakPtr<TProbe> weak(probe);
    // The probe has no strong pointer, yet Delete runs Forget before the destructor. The probe
    // must not be used after this call.
    probe->Delete();
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(sEvents, (std::vector<std::string>{"forget object", "destroy object"}));
}

TEST_F(TForgetableTest, ForgetCanBeOverriddenByReferences) {
    // A reference that resets itself to another target while being cleared ends up in the new
    // ring, not in the old one.
    struct TFollower : TWeakPtrBase {
        TFollower(TForgetable *target, TForgetable *next) : TWeakPtrBase(target), mNext(next) {}
        // Runs while the old target is clearing its ring, so this reference has already left for
        // another ring when the call returns.
        void Forget() override { Reset(mNext); }
        TForgetable *mNext;
    };
    // Declared before follower and so destroyed after it, which lets follower leave this ring
    // while next still exists.
    TProbe next("next");
    auto *first = new TProbe("first");
    TPtr<TProbe> strong(first);
    TFollower follower(first, &next);
    strong = nullptr;
    EXPECT_EQ(follower.GetTarget(), &next);
    EXPECT_EQ(SRing(next), (TRing{&follower}));
}

// The object is built by the global placement new in malloc memory, so no operator new of its
// class takes part. The delete is then the step that ends the child process with SIGABRT.
TEST(TNonAllocatable, ReleasingAWeakPointerAsHeapMemoryAborts) {
    EXPECT_EXIT(
        {
            TWeakPtrBase *weak = ::new (std::malloc(sizeof(TWeakPtrBase))) TWeakPtrBase();
            delete weak;
        },
        testing::KilledBySignal(SIGABRT), "");
}
