/*
 * Pins how a library database is brought from its stored version to the current one.
 * SSelectVersionSteps picks a chain of steps out of a list such as SVersionTranslators, by
 * following each step's mTo to the next step's mFrom until the target is met exactly. UpdateDB
 * then runs the given chain in order, stores the version after each step and stops at the first
 * failure. How a failure ends depends on its kind: a refusal or a database fault gives false,
 * while machine trouble and foreign exceptions reach the caller.
 */
#include "library/TVersionTranslators.h"

#include "library/TFileDatabase.h"
#include "library_test_support.h"
#include "shared/base/RegisteredTexts.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zorvant::testing::LogCapture;

// Writes steps as "from>to " with a blank after each, so one text comparison covers both content
// and order. "none" keeps a missing chain apart from an empty one, which would give an empty text.
std::string Chain(const std::optional<TVersionSteps> &steps) {
    if (!steps)
        return "none";
    std::string text;
    for (const TVersionStep &step : *steps)
        text += std::to_string(step.mFrom) + ">" + std::to_string(step.mTo) + " ";
    return text;
}

TEST(TVersionTranslators, ProcessListRunsContiguouslyFrom18To1218) {
    const TVersionSteps &steps = SVersionTranslators();
    ASSERT_EQ(steps.size(), 54u);
    // The same address on a second call shows that callers share one list instead of each getting
    // a copy.
    EXPECT_EQ(&steps, &SVersionTranslators());
    EXPECT_EQ(steps.front().mFrom, 18);
    EXPECT_EQ(steps.back().mTo, TFileDatabase::kLatestVersion);
    // Without gaps a database at one step's target can always go on with the next, so a new step
    // has to start where the last one ends.
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].mFrom, steps[i - 1].mTo) << i;
    // Indexes 0 to 34 cover versions 18 to 53. The step at 35 jumps straight to 1200, so no step
    // starts at a number between the two.
    EXPECT_EQ(steps[35].mFrom, 53);
    EXPECT_EQ(steps[35].mTo, 1200);
    // The interface pointer that runs a step and the object held beside it must be one and the
    // same object.
    for (const TVersionStep &step : steps)
        EXPECT_EQ(step.mTranslator, static_cast<IVersionTranslator *>(step.mObject.Get()));
}

TEST(TVersionTranslators, ChoosesTheChainFromTheStoredVersion) {
    struct TCase {
        std::int32_t mStored;
        std::int32_t mTarget;
        std::size_t mCount; // 0: no chain
        std::int32_t mFirstFrom;
    };
    // Counts follow from the list of 54: stored 53 skips the first 35 steps and leaves 19. Version
    // 10 lies below the first step and gets the whole list from 18. 60, 100 and 1100 fall inside
    // the jump from 53 to 1200, where no step starts. A target of 1300 lies past the last step,
    // and 1199 is jumped over by the step to 1200, so neither is met exactly.
    const TCase cases[] = {
        {1217, 1218, 1, 1217}, {53, 1218, 19, 53}, {19, 1218, 53, 19}, {18, 1218, 54, 18}, {10, 1218, 54, 18},
        {19, 25, 6, 19},       {1218, 1218, 0, 0}, {2000, 1218, 0, 0}, {100, 1218, 0, 0},  {60, 1218, 0, 0},
        {1100, 1218, 0, 0},    {1217, 1300, 0, 0}, {19, 1199, 0, 0},
    };
    for (const TCase &test : cases) {
        const std::optional<TVersionSteps> chosen =
            SSelectVersionSteps(SVersionTranslators(), test.mStored, test.mTarget);
        // A stored version equal to the target also lands here: the answer is no value, not an
        // empty chain.
        if (test.mCount == 0) {
            EXPECT_FALSE(chosen) << test.mStored << " " << Chain(chosen);
            continue;
        }
        ASSERT_TRUE(chosen) << test.mStored;
        EXPECT_EQ(chosen->size(), test.mCount) << test.mStored;
        EXPECT_EQ(chosen->front().mFrom, test.mFirstFrom) << test.mStored;
        EXPECT_EQ(chosen->back().mTo, test.mTarget) << test.mStored;
    }
    // An empty list has no first step to fall back on, so it must be handled before the rule for
    // old versions applies.
    EXPECT_FALSE(SSelectVersionSteps(TVersionSteps(), 1, 2));
}

TEST(TVersionTranslators, ChainFollowsTheStepsByVersionNotByPosition) {
    TVersionSteps steps;
    auto nothing = [](TFileDatabase *) {};
    // The list is out of order on purpose: the step from 3 stands first although the chain from 1
    // begins with the second entry. An exact start wins over the fallback to the first step, so 1
    // gives 1>3 even though 1 is below 3.
    SAddVersionStep(steps, new TFunctorVersionTranslator(nothing), 3, 4);
    SAddVersionStep(steps, new TFunctorVersionTranslator(nothing), 1, 3);
    SAddVersionStep(steps, new TFunctorVersionTranslator(nothing), 4, 9);
    SAddVersionStep(steps, new TFunctorVersionTranslator(nothing), 5, 6);
    EXPECT_EQ(Chain(SSelectVersionSteps(steps, 1, 9)), "1>3 3>4 4>9 ");
    // Below the first step's version the chain starts there, whatever it leads to.
    EXPECT_EQ(Chain(SSelectVersionSteps(steps, 2, 9)), "3>4 4>9 ");
    // 5>6 is found, but no step starts at 6, so the chain breaks off before 9.
    EXPECT_EQ(Chain(SSelectVersionSteps(steps, 5, 9)), "none");
    // The chain runs 1, 3, 4 and then 9, passing 5 without meeting it.
    EXPECT_EQ(Chain(SSelectVersionSteps(steps, 1, 5)), "none");
}

// Gives each test its own in-memory database and an empty step list. The step numbers are made up
// and need not fit the database, which starts at version 1218: UpdateDB runs the list it is handed
// and does not compare it with the stored version.
class UpdateDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDatabase = new TFileDatabase(KDbOptionMayCreate);
        mDatabase->OpenInMemory();
    }
    void Add(std::int32_t from, std::int32_t to, TFunctorVersionTranslator::TBody body) {
        SAddVersionStep(mSteps, new TFunctorVersionTranslator(std::move(body)), from, to);
    }
    std::string Version() { return SColumn(*mDatabase, "SELECT version FROM version"); }

    TPtr<TFileDatabase> mDatabase;
    TVersionSteps mSteps;
    // Step bodies append their target version here, so the content shows which ones ran and in
    // which order.
    std::vector<std::int32_t> mRan;
};

TEST_F(UpdateDBTest, RunsEveryStepInOrderAndLogsEach) {
    Add(1, 2, [this](TFileDatabase *) { mRan.push_back(2); });
    Add(2, 7, [this](TFileDatabase *database) {
        mRan.push_back(7);
        // The first step's version is already readable while the second runs. A run that stops
        // halfway therefore leaves the version of the last finished step.
        EXPECT_EQ(SColumn(*database, "SELECT version FROM version"), "2");
    });
    LogCapture log;
    EXPECT_TRUE(UpdateDB(mSteps, mDatabase.Get()));
    EXPECT_EQ(mRan, (std::vector<std::int32_t>{2, 7}));
    EXPECT_EQ(Version(), "7");
    const std::vector<std::string> lines = log.lineList();
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 is a starts-with test. The rest of the line holds the elapsed time,
    // which differs from run to run, so only its unit is checked below.
    EXPECT_EQ(lines[0].rfind("uncond-default|2|UpdateDB: Running translator 1:2: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("uncond-default|2|UpdateDB: Running translator 2:7: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), " ms");
}

TEST_F(UpdateDBTest, AFailingStepStopsTheRunWithItsErrorLine) {
    Add(1, 2, [this](TFileDatabase *) { mRan.push_back(2); });
    // Dropping a table that does not exist makes the database itself throw, so the message comes
    // from a real SQL error.
    Add(2, 3, [](TFileDatabase *database) { database->Execute("DROP TABLE no_such_table"); });
    Add(3, 4, [this](TFileDatabase *) { mRan.push_back(4); });
    LogCapture log;
    EXPECT_FALSE(UpdateDB(mSteps, mDatabase.Get()));
    EXPECT_EQ(mRan, (std::vector<std::int32_t>{2}));
    // The failing step does not raise the version: it stays at 2 from the step before, and the
    // step to 4 is not tried.
    EXPECT_EQ(Version(), "2");
    // The error line names the step by its target version alone, whereas the line of a finished
    // step names both ends as 2:3.
    EXPECT_EQ(log.count("default|4|UpdateDB: translator 3 failed with exception: "), 1) << log.lines();
    EXPECT_TRUE(log.contains("no such table: no_such_table")) << log.lines();
    EXPECT_FALSE(log.contains("Running translator 2:3"));
}

TEST_F(UpdateDBTest, RefusingStepFailsWithoutALine) {
    // This step reports failure by its result and throws nothing, which is why no error line
    // appears.
    SAddVersionStep(mSteps, new TDbVersionTranslatorRecreateDb(), 18, 19);
    Add(19, 20, [this](TFileDatabase *) { mRan.push_back(20); });
    LogCapture log;
    EXPECT_FALSE(UpdateDB(mSteps, mDatabase.Get()));
    EXPECT_TRUE(mRan.empty());
    EXPECT_EQ(log.lines(), "");
    // 1218 is what a newly created database carries, so nothing was written.
    EXPECT_EQ(Version(), "1218");
    // Without a database no step runs its body.
    EXPECT_FALSE(mSteps[1].mTranslator->Translate(nullptr, 20));
    EXPECT_FALSE(mSteps[1].mObject->SetVersion(nullptr, 20));
    EXPECT_TRUE(mRan.empty());
}

// A full disk or a failing read says nothing about the file: the failure goes on to the open, which
// keeps the file, instead of becoming a failed upgrade that rebuilds it.
TEST_F(UpdateDBTest, FailuresOfTheMachinePassThrough) {
    for (const std::int32_t code : {5, 10, 13}) {
        // The loop shares one list. Without clearing it the step of the previous code would run
        // first and throw in place of the new one.
        mSteps.clear();
        Add(1, 2, [code](TFileDatabase *) { throw IDatabase::TDatabaseException(code, TString("disk trouble")); });
        LogCapture log;
        EXPECT_THROW(UpdateDB(mSteps, mDatabase.Get()), IDatabase::TDatabaseException) << code;
        // The failure is logged before it is passed on, so the log has the step's number even
        // though the caller handles the exception.
        EXPECT_TRUE(log.contains("UpdateDB: translator 2 failed with exception: ")) << code;
    }
    mSteps.clear();
    // A corrupt file is a fault of the file, so this code becomes a plain false instead of an
    // exception.
    Add(1, 2, [](TFileDatabase *) { throw IDatabase::TDatabaseException(kDbErrorCorrupt, TString("broken")); });
    EXPECT_FALSE(UpdateDB(mSteps, mDatabase.Get()));
    // Exceptions that are not the framework's pass through untouched.
    mSteps.clear();
    Add(1, 2, [](TFileDatabase *) { throw std::runtime_error("other"); });
    EXPECT_THROW(UpdateDB(mSteps, mDatabase.Get()), std::runtime_error);
    mSteps.clear();
    // Calling an empty std::function throws std::bad_function_call, which leaves UpdateDB like any
    // exception foreign to the framework.
    Add(1, 2, TFunctorVersionTranslator::TBody());
    EXPECT_THROW(UpdateDB(mSteps, mDatabase.Get()), std::bad_function_call);
}

} // namespace
