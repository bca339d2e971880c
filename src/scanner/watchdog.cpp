/*
 * Keeps one automaton as the single record of how far the host link has come, and turns its state
 * changes into signals. The constructor fills the transition table, connects its own slots and
 * posts two events that set off the first sync request. After that Tick supplies the passing time
 * and the parent's presence, while the channel's control signals supply the acknowledge and the
 * stop. OnStateChanged fires the sync, shutdown or defunct signal for the state entered.
 */
#include "scanner/watchdog.h"

#include "diagnostics/log_line.h"
#include "scanner/ipc_channel.h"

#include <filesystem>
#include <string>

namespace zorvant::process_control {

Watchdog::Watchdog(TControlledProcessIPCChannel *channel, const Timeouts &timeouts)
    : mChannel(channel), mRunningTimeout(timeouts.mRunning), mLaunchTimeout(timeouts.mLaunch),
      mUsbTimeout(timeouts.mUsb), mFirstSyncTimeout(timeouts.mFirstSync), mSecondSyncTimeout(timeouts.mSecondSync),
      mThirdSyncTimeout(timeouts.mThirdSync) {
    for (State state : {kWaitForUsb, kWaitForReceiverThread, kRunning, kSendFirstSync, kSendSecondSync, kSendThirdSync,
                        kShutdown, kDefunct}) {
        mAutomaton.AddState(state);
    }
    using Trigger = Automaton::Trigger;
    // The two start-up events may come in either order; each order passes through its own waiting
    // state and ends in kSendFirstSync.
    mAutomaton.AddTransition(kLaunched, kWaitForUsb, Trigger(kReceiverThreadStarted));
    mAutomaton.AddTransition(kLaunched, kWaitForReceiverThread, Trigger(kUsbConnected));
    mAutomaton.AddTransition(kWaitForUsb, kSendFirstSync, Trigger(kUsbConnected));
    mAutomaton.AddTransition(kWaitForUsb, kShutdown, Trigger(mUsbTimeout));
    mAutomaton.AddTransition(kWaitForReceiverThread, kSendFirstSync, Trigger(kReceiverThreadStarted));
    mAutomaton.AddTransition(kWaitForReceiverThread, kShutdown, Trigger(mLaunchTimeout));
    mAutomaton.AddTransition(kSendFirstSync, kRunning, Trigger(kSyncAck));
    // An unanswered request moves on to the next sync state, so the default limits of 1000, 2000
    // and 4000 ms add up to 7000 ms before kShutdown.
    mAutomaton.AddTransition(kSendFirstSync, kSendSecondSync, Trigger(mFirstSyncTimeout));
    mAutomaton.AddTransition(kSendSecondSync, kRunning, Trigger(kSyncAck));
    mAutomaton.AddTransition(kSendSecondSync, kSendThirdSync, Trigger(mSecondSyncTimeout));
    mAutomaton.AddTransition(kSendThirdSync, kRunning, Trigger(kSyncAck));
    mAutomaton.AddTransition(kSendThirdSync, kShutdown, Trigger(mThirdSyncTimeout));
    mAutomaton.AddTransition(kLaunched, kShutdown, Trigger(mLaunchTimeout));
    // Re-entering kRunning at each sighting of the parent is what holds off mRunningTimeout.
    mAutomaton.AddTransition(kRunning, kRunning, Trigger(kParentPresent));
    mAutomaton.AddTransition(kRunning, kShutdown, Trigger(mRunningTimeout));
    mAutomaton.AddTransition(kLaunched, kShutdown, Trigger(kStop));
    mAutomaton.AddTransition(kSendFirstSync, kShutdown, Trigger(kStop));
    mAutomaton.AddTransition(kSendSecondSync, kShutdown, Trigger(kStop));
    mAutomaton.AddTransition(kSendThirdSync, kShutdown, Trigger(kStop));
    // From kRunning a stop leads to kDefunct, which fires mDefunctSignal and not mShutdownSignal,
    // so the slot that clears mRunning does not run on this path.
    mAutomaton.AddTransition(kRunning, kDefunct, Trigger(kStop));
    mAutomaton.Connect(
        [this](State oldState, State newState, const Automaton::Trigger &) { OnStateChanged(oldState, newState); });

    mAckConnection = mChannel->ConnectControlSignal(1, [this] { mAutomaton.ProcessEvent(kSyncAck); });
    // The host's stop clears the flag directly and posts no event, so the automaton keeps its
    // state.
    mStopConnection = mChannel->ConnectControlSignal(2, [this] { mRunning.exchange(0); });

    // These slots must be connected before the events below, since a signal without slots does
    // nothing and the first request would be lost. Being first, this one clears mRunning before
    // slots added through ConnectShutdown run.
    mShutdownSignal.connect([this] { mRunning.exchange(0); });
    mSendSyncSignal.connect([this] { SendSync(); });

    // The scanner has neither a receiver-thread nor a device step of its own.
    mAutomaton.ProcessEvent(kReceiverThreadStarted);
    // Enters kSendFirstSync and so runs SendSync inside the constructor; slots added later through
    // ConnectSendSync miss this first request.
    mAutomaton.ProcessEvent(kUsbConnected);
}

void Watchdog::SendSync() {
    // Bounded by the launch timeout: a host that never binds (gone, or a wrong channel id) would
    // otherwise hold the scanner here for ever.
    if (mChannel->SendSync(mLaunchTimeout) != zorvant::nanomsg::SendResult::kOk) {
        // A failed send changes no state; the timeout of the current sync state decides what
        // follows.
        zorvant::logging::openLine(zorvant::logging::kError) << "IPC: Failed to send sync signal to other site.";
    }
}

void Watchdog::OnStateChanged(State oldState, State newState) {
    switch (newState) {
    case kSendFirstSync:
    case kSendSecondSync:
    case kSendThirdSync:
        mSendSyncSignal();
        break;
    case kShutdown: {
        zorvant::logging::openLine(zorvant::logging::kDebug) << "bark bark: shutdown!";
        const char *reason = nullptr;
        // The state left behind selects the warning; leaving kRunning, or either of the first two
        // sync states, gives none.
        switch (oldState) {
        case kLaunched:
            reason = "Shutting down because neither background thread started nor USB device connected";
            break;
        case kWaitForUsb:
            reason = "Shutting down because USB device wasn't connected in time";
            break;
        case kWaitForReceiverThread:
            reason = "Shutting down because background thread not started in time";
            break;
        case kSendThirdSync:
            reason = "Shutting down because oxil didn't ack in time";
            break;
        default:
            break;
        }
        if (reason != nullptr) {
            zorvant::logging::openLine(zorvant::logging::kWarn) << reason;
        }
        mShutdownSignal();
        break;
    }
    case kDefunct:
        mDefunctSignal();
        break;
    default:
        break;
    }
}

void Watchdog::Tick() {
    if (mLastTick.IsSet() && mLastTick.GetElapsedMs() < ParentCheckInterval()) {
        return;
    }
    // The parent is checked before the elapsed time is charged, so that its event comes ahead of a
    // possible timeout. The first tick has no earlier stamp and charges nothing.
    CheckParent();
    if (mLastTick.IsSet()) {
        Elapse(mLastTick.GetElapsedMs());
    }
    mLastTick.SetToNow();
}

void Watchdog::Stop() { mAutomaton.ProcessEvent(kStop); }

void Watchdog::CheckParent() {
    // An id of 0 skips the lookup and counts as present. An absent parent posts no event, which
    // leaves kRunning to run into its timeout.
    if (mParentProcessId != 0 && !IsProcessRunning(mParentProcessId)) {
        return;
    }
    mAutomaton.ProcessEvent(kParentPresent);
}

bool Watchdog::IsProcessRunning(std::uint32_t processId) {
    std::error_code error;
    // With the error argument a failed lookup does not throw but yields false, as for an absent
    // process.
    return std::filesystem::exists("/proc/" + std::to_string(processId), error);
}

void Watchdog::Elapse(std::uint32_t milliseconds) { mAutomaton.Elapse(milliseconds); }

boost::signals2::connection Watchdog::ConnectShutdown(const Slot &slot) { return mShutdownSignal.connect(slot); }

boost::signals2::connection Watchdog::ConnectSendSync(const Slot &slot) { return mSendSyncSignal.connect(slot); }

void Watchdog::StateName(std::ostream &stream, State state) {
    // Indexed by the enum's value, so the order must match State: kRunning is 6 and finds the
    // seventh name. A value outside the table writes nothing.
    static constexpr const char *kNames[] = {
        "kLaunched",      "kWaitForUsb",     "kWaitForReceiverThread",
        "kSendFirstSync", "kSendSecondSync", "kSendThirdSync",
        "kRunning",       "kShutdown",       "kDefunct",
    };
    const auto index = static_cast<std::int32_t>(state);
    if (index >= 0 && index < static_cast<std::int32_t>(std::size(kNames))) {
        stream << kNames[index];
    }
}

std::ostream &operator<<(std::ostream &stream, Watchdog::State state) {
    Watchdog::StateName(stream, state);
    return stream;
}

} // namespace zorvant::process_control
