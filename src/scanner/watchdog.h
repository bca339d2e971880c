#pragma once
// The watchdog of a controlled child process's host link. A timed finite automaton runs the
// start-up handshake (the receiver thread and the device connection come up, then up to three sync
// requests wait for the host's acknowledge), holds kRunning while its owner ticks it and the parent
// is present, and barks, shutting the link down, when a step takes too long. It keeps the running
// flag that the scan asks before each candidate: the flag falls when the watchdog shuts down or
// when the host sends its stop.
//
// All of it runs on the thread that owns the run context; the host's messages reach it while that
// thread processes messages.

#include "scanner/timed_finite_automaton.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "shared/system/TMilliSecondsStamp.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>

class TControlledProcessIPCChannel;

namespace zorvant::process_control {

class Watchdog {
public:
    enum State : std::int32_t {
        kLaunched = 0,
        kWaitForUsb = 1,
        kWaitForReceiverThread = 2,
        kSendFirstSync = 3,
        kSendSecondSync = 4,
        kSendThirdSync = 5,
        kRunning = 6,
        kShutdown = 7,
        kDefunct = 8,
    };

    enum Event : std::int32_t {
        kReceiverThreadStarted = 0,
        kParentPresent = 1,
        kSyncAck = 2,
        kUsbConnected = 3,
        kStop = 4,
    };

    using Automaton = zorvant::tfa::TimedFiniteAutomaton<State, Event>;
    using Slot = std::function<void()>;

    // Milliseconds.
    struct Timeouts {
        std::uint32_t mRunning = 5000;
        // Also bounds the wait of each sync request for the host to take it.
        std::uint32_t mLaunch = 20000;
        std::uint32_t mUsb = 20000;
        std::uint32_t mFirstSync = 1000;
        std::uint32_t mSecondSync = 2000;
        std::uint32_t mThirdSync = 4000;
    };

    // Registers the handlers for the host's acknowledge and stop with the channel and sends the
    // first sync request before it returns. The channel outlasts the watchdog.
    explicit Watchdog(TControlledProcessIPCChannel *channel) : Watchdog(channel, Timeouts()) {}
    Watchdog(TControlledProcessIPCChannel *channel, const Timeouts &timeouts);
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    void Tick();
    bool IsRunning() const { return mRunning.load() != 0; }
    std::uint32_t ParentCheckInterval() const { return mRunningTimeout / 2; }
    // Posts kStop.
    void Stop();
    void CheckParent();
    static bool IsProcessRunning(std::uint32_t processId);
    void Elapse(std::uint32_t milliseconds);
    boost::signals2::connection ConnectShutdown(const Slot &slot);
    boost::signals2::connection ConnectSendSync(const Slot &slot);
    static void StateName(std::ostream &stream, State state);

    State CurrentState() const { return mAutomaton.CurrentState(); }
    std::uint32_t RunningTimeout() const { return mRunningTimeout; }
    std::uint32_t LaunchTimeout() const { return mLaunchTimeout; }

private:
    void OnStateChanged(State oldState, State newState);
    void SendSync();

    TControlledProcessIPCChannel *mChannel;
    std::uint32_t mRunningTimeout;
    std::uint32_t mLaunchTimeout;
    std::uint32_t mUsbTimeout;
    std::uint32_t mFirstSyncTimeout;
    std::uint32_t mSecondSyncTimeout;
    std::uint32_t mThirdSyncTimeout;
    Automaton mAutomaton;
    std::uint32_t mParentProcessId = 0;
    boost::signals2::signal<void()> mShutdownSignal;
    boost::signals2::signal<void()> mSendSyncSignal;
    boost::signals2::signal<void()> mDefunctSignal;
    TMilliSecondsStamp mLastTick{TMilliSecondsStamp::TUnset{}};
    std::atomic<std::uint8_t> mRunning{1};
    // The handlers for the host's acknowledge and stop leave the channel with the watchdog, so that
    // a frame dispatched after it is gone cannot reach it.
    boost::signals2::scoped_connection mAckConnection;
    boost::signals2::scoped_connection mStopConnection;
};

std::ostream &operator<<(std::ostream &stream, Watchdog::State state);

} // namespace zorvant::process_control
