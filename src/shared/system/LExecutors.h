#pragma once
// The executors: jobs whose work may outlast the call that starts them. Starting a job runs its first
// step at once on the calling thread; a job still running afterwards stays held, and while any job is
// held the executor has a 20 ms timer of the process-wide dispatcher, whose ticks hand finished jobs
// their completion call and drop them.
//
// An executor takes no lock: posting, queries and ticks belong to one thread. Only a job's context (its
// state and cancel flag) is meant to be shared with work running elsewhere, under the context's mutex.

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/system/TimerDispatch.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace NExecutor {
struct TVoid {};
enum TJobState : std::int32_t { kNotHeld = 0, kQueued = 1, kRunning = 2, kFailed = 3, kDone = 4 };
} // namespace NExecutor

class LExecutors;

template <class TResult, class TArgument> class TExecutionContext;

// The state that a job shares with its executor and with its work.
template <> class TExecutionContext<NExecutor::TVoid, int> : public TForgetable {
public:
    explicit TExecutionContext(LExecutors *owner) : mOwner(owner) {}

    std::int32_t GetState() const {
        std::lock_guard lock(mMutex);
        return mState;
    }
    // How a job's work reports that it is done (4) or failed (3).
    void SetState(std::int32_t state) {
        std::lock_guard lock(mMutex);
        mState = state;
    }
    void Cancel() {
        std::lock_guard lock(mMutex);
        mCancelled = true;
    }
    bool IsCancelled() const {
        std::lock_guard lock(mMutex);
        return mCancelled;
    }
    LExecutors *GetOwner() const { return mOwner; }

private:
    mutable std::mutex mMutex;
    LExecutors *mOwner;
    std::int32_t mState = NExecutor::kQueued;
    bool mCancelled = false;
};
using TJobContext = TExecutionContext<NExecutor::TVoid, int>;

class IJobData {
public:
    virtual void SetId(std::int32_t id) = 0;
    virtual std::int32_t GetId() = 0;
    virtual std::int32_t GetState() = 0;
    virtual bool Run() = 0;
    virtual void PrepareFinish() = 0;
    virtual void Finish() = 0;
    virtual void Poll() = 0;
    virtual void Cancel() = 0;
    virtual void Abort() = 0;

protected:
    ~IJobData() = default;
};

// What a job runs. Run answers true when the job goes on, false when it failed.
class IJobFunction {
public:
    virtual bool Run(TJobContext &context) = 0;
    virtual void Finish() = 0;
    virtual void Abort() = 0;

protected:
    ~IJobFunction() = default;
};

// A framework object held by count together with one of its interfaces.
template <class TInterface> struct TCountedInterface {
    TPtr<TForgetable> mObject;
    TInterface *mInterface = nullptr;

    TCountedInterface() = default;
    template <class T> TCountedInterface(T *object) : mObject(object), mInterface(object) {}
    explicit operator bool() const noexcept { return mInterface != nullptr; }
    TInterface *operator->() const noexcept { return mInterface; }
};
using TJobFunctionRef = TCountedInterface<IJobFunction>;
using TJobRef = TCountedInterface<IJobData>;

template <class TResult, class TArgument> class TJobBase;

template <> class TJobBase<NExecutor::TVoid, int> : public TForgetable, public IJobData {
public:
    TJobBase(const TJobFunctionRef &function, TPtr<TJobContext> context)
        : mFunction(function), mContext(std::move(context)) {}

    void SetId(std::int32_t id) override { mId = id; }
    std::int32_t GetId() override { return mId; }
    std::int32_t GetState() override { return mContext->GetState(); }
    bool Run() override;
    void Finish() override { mFunction->Finish(); }
    void Cancel() override { mContext->Cancel(); }
    void Abort() override;

    TJobContext &GetContext() { return *mContext; }

protected:
    std::int32_t mId = -1;
    TJobFunctionRef mFunction;
    TPtr<TJobContext> mContext;
};

class TSimpleJob : public TJobBase<NExecutor::TVoid, int> {
public:
    using TJobBase::TJobBase;
    void PrepareFinish() override {}
    void Poll() override {}
};

class TExecutors : public TForgetable {
public:
    virtual std::int32_t Post(const TJobFunctionRef &function) = 0;
    virtual std::int32_t GetJobState(std::int32_t id) = 0;
    virtual bool HasJob(std::int32_t id) = 0;
    virtual bool IsJobDone(std::int32_t id) = 0;
    virtual void CancelJob(std::int32_t id) = 0;
    virtual std::int32_t GetJobCount() = 0;
    virtual void SetTimerDispatcher(const TTimerDispatcherRef &dispatcher) = 0;
    virtual TTimerDispatcherRef GetTimerDispatcher() = 0;
    virtual std::int32_t Submit(const TJobRef &job) = 0;
};

class LExecutors : public TExecutors {
public:
    static constexpr std::int32_t kTickIntervalMs = 20;

    LExecutors();
    ~LExecutors() override;

    std::int32_t Post(const TJobFunctionRef &function) override;
    // The new id, or 0 when the job's first step failed (the id is used up all the same).
    std::int32_t Submit(const TJobRef &job) override;
    // 0 for an id not held.
    std::int32_t GetJobState(std::int32_t id) override;
    bool HasJob(std::int32_t id) override;
    // A failed job is not done.
    bool IsJobDone(std::int32_t id) override;
    void CancelJob(std::int32_t id) override;
    std::int32_t GetJobCount() override;
    void SetTimerDispatcher(const TTimerDispatcherRef &dispatcher) override;
    TTimerDispatcherRef GetTimerDispatcher() override;

    // One timer tick: finished jobs get PrepareFinish and Finish and are dropped.
    void Tick();
    TTimerCallback TimerCallback();

private:
    void UpdateTimerRegistration();

    std::int32_t mJobCounter = 0;
    std::map<std::int32_t, TJobRef> mJobs;
    bool mTimerRegistered = false;
    TTimerDispatcherRef mTimerDispatcher;
};
