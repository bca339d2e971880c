#pragma once
// The run context of a scan that the host started with a channel id. It owns the whole host link:
// the nanomsg pair socket connected to "ipc://" and the channel id, the socket manager with its
// reader thread, the IPC channel "plugin-scanner->oxil" and the watchdog, whose construction sends
// the first sync request. Reports become named messages with compact JSON bodies.
//
// The reader thread only raises mMessagesPending; everything else runs on the main thread. A
// context whose socket did not open has no manager, channel or watchdog and behaves like the null
// run context: it reports to nobody, always goes on and checks only the parent process.

#include "scanner/IRunContext.h"
#include "scanner/nanomsg_socket.h"
#include "scanner/watchdog.h"
#include "shared/base/TPtr.h"
#include "shared/system/TMilliSecondsStamp.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class TSocketManager;
class TControlledProcessIPCChannel;

class TRunContext final : public IRunContext {
public:
    explicit TRunContext(const std::string &channelId);
    // With other watchdog times; the tests shorten the wait for a host that never binds.
    TRunContext(const std::string &channelId, const zorvant::process_control::Watchdog::Timeouts &timeouts);
    TRunContext(const TRunContext &) = delete;
    TRunContext &operator=(const TRunContext &) = delete;
    ~TRunContext() override;

    bool ShouldContinue() override;
    bool IsOrphaned() override;
    void Start() override;
    void Send(const TString &name, const TString &body) override;
    void ReportProgress(int total, int current) override;
    void ReportCurrentPlugin(const TString &name) override;
    void ProcessMessages() override;

    // How long the end of the run waits for the host to hang up after the last frames.
    static constexpr std::uint32_t kHostHangUpWaitMs = 1500;

    // Whether the host link was set up.
    bool HasChannel() const { return mChannel.Get() != nullptr; }
    const zorvant::process_control::Watchdog *GetWatchdog() const { return mWatchdog.get(); }

private:
    void LetTheHostTakeTheLastFrames() const;

    std::atomic<std::uint8_t> mMessagesPending{0};
    TPtr<TSocketManager> mSocketManager;
    // Owned by the socket manager, which keeps it until the channel gives it back.
    const zorvant::nanomsg::NanoMsgClientSocket *mSocket = nullptr;
    TPtr<TControlledProcessIPCChannel> mChannel;
    std::unique_ptr<zorvant::process_control::Watchdog> mWatchdog;
    TMilliSecondsStamp mLastOrphanCheck{TMilliSecondsStamp::TUnset{}};
    // The parent-check rate limit when there is no watchdog to ask.
    std::uint32_t mParentCheckInterval;
};
