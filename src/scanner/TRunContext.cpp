#include "scanner/TRunContext.h"

#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "scanner/ipc_channel.h"
#include "scanner/nanomsg_socket.h"
#include "scanner/socket_manager.h"
#include "shared/base/NJson.h"
#include "shared/base/TException.h"
#include "shared/system/ProcessInformation.h"
#include "shared/system/Timing.h"

using zorvant::process_control::Watchdog;

namespace {
constexpr std::int32_t kHangUpCheckIntervalMs = 10;
} // namespace

TRunContext::TRunContext(const std::string &channelId) : TRunContext(channelId, Watchdog::Timeouts()) {}

TRunContext::TRunContext(const std::string &channelId, const Watchdog::Timeouts &timeouts)
    : mParentCheckInterval(timeouts.mRunning / 2) {
    auto socket = std::make_unique<zorvant::nanomsg::NanoMsgClientSocket>(
        zorvant::nanomsg::PairProtocol(), NNanoMsgIPCChannel::SEndpointAddress(channelId));
    socket->Open();
    if (!socket->IsOpen()) {
        zorvant::logging::openLine(zorvant::logging::kError, "cerr")
            << "Scanner: Failed to set up IPC channel. " << socket->LastError().mText << " "
            << (SIsOrphaned() ? " Process orphaned." : "");
        return;
    }
    mSocket = socket.get();
    mSocketManager = new TSocketManager([this] { mMessagesPending.exchange(1); });
    auto proxy = mSocketManager->AddSocket(std::move(socket), nullptr);
    mChannel = NNanoMsgIPCChannel::SCreateChannel(
        std::make_unique<NNanoMsgIPCChannel::TSocketProxyIPCSocket>(std::move(proxy)));
    mWatchdog = std::make_unique<Watchdog>(mChannel.Get(), timeouts);
}

// The watchdog points at the channel, and the channel's socket gives itself back to the manager,
// whose last release stops and joins the reader thread.
TRunContext::~TRunContext() {
    LetTheHostTakeTheLastFrames();
    mWatchdog.reset();
    mChannel = nullptr;
    mSocketManager = nullptr;
}

// nanomsg on the host's side drops the frames it has read but not yet handed over when the link
// goes down under it: closing right after the last send loses "scan" "done" whenever the host is a
// little slow. So the link stays up until the host hangs up, which it does once it has read the end,
// or for one and a half seconds at most when it keeps its end open.
void TRunContext::LetTheHostTakeTheLastFrames() const {
    if (mSocket == nullptr) {
        return;
    }
    const TMilliSecondsStamp start;
    while (mSocket->HasPeer() && start.GetElapsedMs() < kHostHangUpWaitMs) {
        SSleep(kHangUpCheckIntervalMs);
    }
}

bool TRunContext::ShouldContinue() { return mWatchdog == nullptr || mWatchdog->IsRunning(); }

bool TRunContext::IsOrphaned() {
    const std::uint32_t interval = mWatchdog != nullptr ? mWatchdog->ParentCheckInterval() : mParentCheckInterval;
    if (mLastOrphanCheck.IsSet() && mLastOrphanCheck.GetElapsedMs() < interval) {
        return false;
    }
    const bool orphaned = SIsOrphaned();
    mLastOrphanCheck.SetToNow();
    return orphaned;
}

void TRunContext::Start() {
    if (mWatchdog != nullptr) {
        mWatchdog->Tick();
    }
}

void TRunContext::Send(const TString &name, const TString &body) {
    if (mChannel.Get() != nullptr) {
        mChannel->Send(name, body);
    }
}

void TRunContext::ReportProgress(int total, int current) {
    NJson::TDocument document;
    document.SetObject();
    NJson::TObjectBuilder(document).AddInt("total", total).AddInt("current", current);
    Send(TString("update"), NJson::ToString(document));
}

void TRunContext::ReportCurrentPlugin(const TString &name) {
    NJson::TDocument document;
    document.SetObject();
    NJson::TObjectBuilder(document).AddString("name", name);
    Send(TString("current-plugin"), NJson::ToString(document));
}

void TRunContext::ProcessMessages() {
    if (mMessagesPending.exchange(0) == 0 || mSocketManager.Get() == nullptr) {
        return;
    }
    try {
        mSocketManager->ProcessPending();
    } catch (const TException &exception) {
        zorvant::logging::openLine(zorvant::logging::kError)
            << "Processing messages failed: " << zorvant::logging::outsideText(exception.GetMessage());
    }
}
