/*
 * Checks that an object made on first use is kept and handed out by reference, one for each
 * calling place, and that a failed making is tried again.
 */
#include "document/versions/SKeptForProcess.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace NDocumentVersions {
namespace {

int gMade = 0;

const int &KeptHere() {
    return SKeptForProcess([] { return ++gMade; });
}

const int &KeptThere() {
    // The text is the same as in KeptHere, but each lambda expression has its own type, which can
    // tell the two places apart.
    return SKeptForProcess([] { return ++gMade; });
}

int gAttempts = 0;

const int &KeptAfterAFailure() {
    return SKeptForProcess([] {
        if (++gAttempts == 1)
            throw std::runtime_error("first attempt");
        return 7;
    });
}

TEST(SKeptForProcess, EachPlaceMakesItsObjectOnceOnFirstUse) {
    const int &here = KeptHere();
    const int madeHere = gMade;
    EXPECT_EQ(&KeptHere(), &here);
    EXPECT_EQ(gMade, madeHere);
    const int &there = KeptThere();
    EXPECT_NE(&there, &here);
    EXPECT_EQ(&KeptThere(), &there);
    EXPECT_EQ(gMade, madeHere + 1);
}

TEST(SKeptForProcess, AFailedMakingIsTriedAgainOnTheNextUse) {
    EXPECT_THROW(KeptAfterAFailure(), std::runtime_error);
    EXPECT_EQ(KeptAfterAFailure(), 7);
    EXPECT_EQ(KeptAfterAFailure(), 7);
    // One failed and one successful attempt; the third use made no further call.
    EXPECT_EQ(gAttempts, 2);
}

} // namespace
} // namespace NDocumentVersions
