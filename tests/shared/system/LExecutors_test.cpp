/*
 * Drives the job executors by hand, without real time passing. A recording dispatcher stands in
 * for the timer and keeps the callback, which the tests call to simulate a tick; scripted jobs
 * expose their context so a test can set the state a real job would reach. Both write their calls
 * to lists, and the tests compare these to check the order of events.
 */
#include "shared/system/LExecutors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A dispatcher that only records what the executor asks of it.
class TRecordingDispatcher : public TForgetable, public ITimerDispatcher {
public:
    void AddTimer(std::int32_t intervalMs, const TTimerCallback &callback, std::intptr_t reserved) override {
        mCalls.push_back("add " + std::to_string(intervalMs) + " " + std::to_string(reserved));
        // Kept so that a test can fire the timer itself and RemoveTimer can tell whether the same
        // timer is being removed.
        mCallback = callback;
    }
    void RemoveTimer(const TTimerCallback &callback) override {
        mCalls.push_back(callback.SameTimer(mCallback) ? "remove" : "remove other");
    }

    std::vector<std::string> mCalls;
    TTimerCallback mCallback;
};

// A job function whose first step answers as told and which records its completion calls.
class TScriptedJob : public TForgetable, public IJobFunction {
public:
    TScriptedJob(bool goesOn, std::vector<std::string> &calls) : mGoesOn(goesOn), mCalls(calls) {}
    bool Run(TJobContext &context) override {
        // The context outlives Run for a job that goes on, which lets a test finish the job later
        // by setting its state. The pointer owns nothing.
        mContext = &context;
        mCalls.push_back("run");
        return mGoesOn;
    }
    void Finish() override { mCalls.push_back("finish"); }
    void Abort() override { mCalls.push_back("abort"); }

    bool mGoesOn;
    // Refers to a list outside the job, so the entries remain readable after the job has been
    // destroyed.
    std::vector<std::string> &mCalls;
    TJobContext *mContext = nullptr;
};

class LExecutorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mDispatcher = new TRecordingDispatcher;
        // Holds the dispatcher beyond the life of the executors, so a test can still read the
        // calls made during their destruction.
        mDispatcherHold = mDispatcher;
        mExecutors = new LExecutors;
        mExecutors->SetTimerDispatcher({TPtr<TForgetable>(mDispatcher), mDispatcher});
    }

    TScriptedJob *Job(bool goesOn) { return new TScriptedJob(goesOn, mJobCalls); }

    // Before the executors: their destruction still reports to it.
    std::vector<std::string> mJobCalls;
    TRecordingDispatcher *mDispatcher = nullptr;
    TPtr<TRecordingDispatcher> mDispatcherHold;
    TPtr<LExecutors> mExecutors;
};

TEST_F(LExecutorsTest, IdsCountEverySubmissionAndAFailedFirstStepGivesZero) {
    EXPECT_EQ(mExecutors->Post(Job(true)), 1);
    // The failed job uses up number 2 although its caller gets 0, so the next submission is 3
    // while only two jobs are held.
    EXPECT_EQ(mExecutors->Post(Job(false)), 0);
    EXPECT_FALSE(mExecutors->HasJob(2));
    EXPECT_EQ(mExecutors->Post(Job(true)), 3);
    EXPECT_EQ(mExecutors->GetJobCount(), 2);
    EXPECT_EQ(mExecutors->GetJobState(1), NExecutor::kRunning);
    EXPECT_FALSE(mExecutors->IsJobDone(1));
}

TEST_F(LExecutorsTest, UnknownIdsAreNotHeld) {
    EXPECT_EQ(mExecutors->GetJobState(7), 0);
    EXPECT_FALSE(mExecutors->HasJob(7));
    // Cancelling an unknown id changes nothing and starts no timer.
    mExecutors->CancelJob(7);
    EXPECT_EQ(mExecutors->GetJobCount(), 0);
    EXPECT_TRUE(mDispatcher->mCalls.empty());
}

TEST_F(LExecutorsTest, TimerExistsExactlyWhileJobsAreHeld) {
    TScriptedJob *first = Job(true);
    TScriptedJob *second = Job(true);
    mExecutors->Post(first);
    mExecutors->Post(second);
    // The second job shares the timer of the first, hence a single entry.
    EXPECT_EQ(mDispatcher->mCalls, (std::vector<std::string>{"add 20 0"}));

    first->mContext->SetState(NExecutor::kDone);
    // A tick drops the finished first job; the second is still held, so no removal is recorded
    // yet.
    mDispatcher->mCallback.mFirst(mDispatcher->mCallback.mObject);
    EXPECT_FALSE(mExecutors->HasJob(1));
    EXPECT_EQ(mDispatcher->mCalls.size(), 1u);

    // A failed job is finished too, but never counts as done.
    second->mContext->SetState(NExecutor::kFailed);
    EXPECT_FALSE(mExecutors->IsJobDone(2));
    // The callback's second entry point collects finished jobs just as the first one did. With the
    // last job gone the timer is removed.
    mDispatcher->mCallback.mSecond(mDispatcher->mCallback.mObject);
    EXPECT_EQ(mExecutors->GetJobState(2), 0);
    EXPECT_EQ(mDispatcher->mCalls, (std::vector<std::string>{"add 20 0", "remove"}));
    // The failed job also ends with Finish; Abort is not called for it.
    EXPECT_EQ(mJobCalls, (std::vector<std::string>{"run", "run", "finish", "finish"}));
}

TEST_F(LExecutorsTest, CancelSetsTheContextFlag) {
    TScriptedJob *job = Job(true);
    mExecutors->Post(job);
    EXPECT_FALSE(job->mContext->IsCancelled());
    mExecutors->CancelJob(1);
    EXPECT_TRUE(job->mContext->IsCancelled());
}

TEST_F(LExecutorsTest, DestructionAbortsRunningJobsOnly) {
    TScriptedJob *running = Job(true);
    TScriptedJob *done = Job(true);
    mExecutors->Post(running);
    mExecutors->Post(done);
    done->mContext->SetState(NExecutor::kDone);
    // Drops the two run entries so that only calls made by the destruction remain.
    mJobCalls.clear();
    // Releases the reference that keeps the executors alive, which destroys them here and not at
    // the end of the test.
    mExecutors = nullptr;
    EXPECT_EQ(mJobCalls, (std::vector<std::string>{"abort", "finish"}));
    EXPECT_EQ(mDispatcher->mCalls.back(), "remove");
}

TEST(LExecutorsDeathTest, AHeldJobWithOnlyTheEarlyBoundDispatcherEndsTheProcess) {
    // Runs in a child process, since the block is expected to exit with code 1. No dispatcher is
    // set before Post, and the empty pattern accepts whatever is printed.
    EXPECT_EXIT(
        {
            std::vector<std::string> calls;
            TPtr<LExecutors> executors(new LExecutors);
            executors->Post(new TScriptedJob(true, calls));
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
