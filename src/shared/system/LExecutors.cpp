/*
 * Runs a job's first step inside Submit and completes the job later from a timer tick. Submit
 * files the job in the map under a new id; Tick polls the held jobs, gives those whose context
 * says failed or done their completion calls and drops them. After a successful Submit and after
 * each Tick, UpdateTimerRegistration matches the timer to the map, so no ticks are requested while
 * nothing is held.
 */
#include "shared/system/LExecutors.h"

#include <vector>

bool TJobBase<NExecutor::TVoid, int>::Run() {
    // The state is set under the context's mutex: the job function may already have handed the context
    // to work on another thread when its Run returns false.
    mContext->SetState(NExecutor::kRunning);
    const bool goesOn = mFunction->Run(*mContext);
    if (!goesOn)
        mContext->SetState(NExecutor::kFailed);
    return goesOn;
}

void TJobBase<NExecutor::TVoid, int>::Abort() {
    mFunction->Abort();
    mFunction->Finish();
}

namespace {

void TickExecutors(void *executors) { static_cast<LExecutors *>(executors)->Tick(); }

} // namespace

LExecutors::LExecutors() : mTimerDispatcher(STimerDispatcher()) {}

LExecutors::~LExecutors() {
    // Swapping the map out first means that a job calling back into the executor while it is
    // aborted finds no jobs held.
    std::map<std::int32_t, TJobRef> jobs;
    jobs.swap(mJobs);
    for (auto &[id, job] : jobs) {
        if (job->GetState() == NExecutor::kRunning)
            job->Abort();
    }
    jobs.clear();
    if (mTimerRegistered) {
        mTimerRegistered = false;
        mTimerDispatcher.mInterface->RemoveTimer(TimerCallback());
    }
}

std::int32_t LExecutors::Post(const TJobFunctionRef &function) {
    TPtr<TJobContext> context(new TJobContext(this));
    return Submit(TJobRef(new TSimpleJob(function, std::move(context))));
}

std::int32_t LExecutors::Submit(const TJobRef &job) {
    // Counting up before use makes the first id 1 and leaves 0 free as the failure answer.
    const std::int32_t id = ++mJobCounter;
    job->SetId(id);
    mJobs.emplace(id, job);
    if (job->Run()) {
        UpdateTimerRegistration();
        return id;
    }
    mJobs.erase(id);
    return 0;
}

std::int32_t LExecutors::GetJobState(std::int32_t id) {
    const auto found = mJobs.find(id);
    return found == mJobs.end() ? NExecutor::kNotHeld : found->second->GetState();
}

bool LExecutors::HasJob(std::int32_t id) { return mJobs.contains(id); }

bool LExecutors::IsJobDone(std::int32_t id) { return GetJobState(id) == NExecutor::kDone; }

void LExecutors::CancelJob(std::int32_t id) {
    if (const auto found = mJobs.find(id); found != mJobs.end())
        found->second->Cancel();
}

std::int32_t LExecutors::GetJobCount() { return static_cast<std::int32_t>(mJobs.size()); }

void LExecutors::SetTimerDispatcher(const TTimerDispatcherRef &dispatcher) { mTimerDispatcher = dispatcher; }

TTimerDispatcherRef LExecutors::GetTimerDispatcher() { return mTimerDispatcher; }

TTimerCallback LExecutors::TimerCallback() { return {&TickExecutors, &TickExecutors, this}; }

void LExecutors::Tick() {
    // Erasing inside the loop over the map would invalidate its iterator, and Finish may post new
    // jobs. The collected references also keep each job alive until its calls are over.
    std::vector<TJobRef> finished;
    for (auto &[id, job] : mJobs) {
        job->Poll();
        const std::int32_t state = job->GetState();
        if (state == NExecutor::kFailed || state == NExecutor::kDone)
            finished.push_back(job);
    }
    for (auto &job : finished) {
        job->PrepareFinish();
        job->Finish();
        mJobs.erase(job->GetId());
    }
    finished.clear();
    UpdateTimerRegistration();
}

void LExecutors::UpdateTimerRegistration() {
    const bool busy = !mJobs.empty();
    // Only a change acts: the first held job adds the timer, a second leaves it alone, and
    // dropping the last removes it.
    if (busy == mTimerRegistered)
        return;
    mTimerRegistered = busy;
    if (busy)
        mTimerDispatcher.mInterface->AddTimer(kTickIntervalMs, TimerCallback(), 0);
    else
        mTimerDispatcher.mInterface->RemoveTimer(TimerCallback());
}
