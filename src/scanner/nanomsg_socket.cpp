#include "scanner/nanomsg_socket.h"

#include "platform/own_descriptors.h"

#include <nanomsg/nn.h>
#include <nanomsg/pair.h>

#include <cerrno>
#include <chrono>
#include <limits>

namespace zorvant::nanomsg {

namespace {

// The descriptors that tell the socket's waiters a message can be sent or has come, which nanomsg
// keeps as long as the socket lives: plug-in code that closes them makes nanomsg abort the scanner.
// Its connection is left out: nanomsg closes and makes it anew on its own thread whenever it connects
// again, which no check could tell from a change that plug-in code made.
template <typename Each> void forEachEventDescriptor(int socket, const Each &each) {
    for (const int option : {NN_SNDFD, NN_RCVFD}) {
        int descriptor = -1;
        std::size_t size = sizeof descriptor;
        if (nn_getsockopt(socket, NN_SOL_SOCKET, option, &descriptor, &size) == 0 && size == sizeof descriptor)
            each(descriptor);
    }
}

} // namespace

int NanoMsgApi::socket(int protocol) const {
    const int socket = nn_socket(AF_SP, protocol);
    if (socket >= 0) {
        const int largest = kLargestReceivedFrame;
        nn_setsockopt(socket, NN_SOL_SOCKET, NN_RCVMAXSIZE, &largest, sizeof largest);
        const int interval = kReconnectIntervalMs;
        nn_setsockopt(socket, NN_SOL_SOCKET, NN_RECONNECT_IVL, &interval, sizeof interval);
        forEachEventDescriptor(socket, [](int descriptor) { platform::note_own_descriptor(descriptor); });
    }
    return socket;
}

int NanoMsgApi::connect(int socket, const char *address) const { return nn_connect(socket, address); }

int NanoMsgApi::shutdown(int socket, int endpoint) const { return nn_shutdown(socket, endpoint); }

int NanoMsgApi::close(int socket) const {
    forEachEventDescriptor(socket, [](int descriptor) { platform::forget_own_descriptor(descriptor); });
    return nn_close(socket);
}

int NanoMsgApi::sendmsg(int socket, const void *bytes, std::size_t size, bool dontWait) const {
    nn_iovec piece{const_cast<void *>(bytes), size};
    nn_msghdr header{};
    header.msg_iov = &piece;
    header.msg_iovlen = 1;
    return nn_sendmsg(socket, &header, dontWait ? NN_DONTWAIT : 0);
}

int NanoMsgApi::recvmsg(int socket, void **buffer) const {
    nn_iovec piece{buffer, NN_MSG};
    nn_msghdr header{};
    header.msg_iov = &piece;
    header.msg_iovlen = 1;
    // Never waiting: nanomsg can report a pair socket readable whose frame went with a connection
    // that broke before the receive, and a receive that waited would hold the reader until some
    // frame came, with no renewal and no end (the end joins the reader) meanwhile.
    return nn_recvmsg(socket, &header, NN_DONTWAIT);
}

int NanoMsgApi::freemsg(void *buffer) const { return nn_freemsg(buffer); }

int NanoMsgApi::pollIn(int socket, int timeoutMs, bool &readable) const {
    nn_pollfd entry{socket, NN_POLLIN, 0};
    const int result = nn_poll(&entry, 1, timeoutMs);
    if (result == -1) {
        return -1;
    }
    readable = (entry.revents & NN_POLLIN) != 0;
    return readable ? 1 : 0;
}

int NanoMsgApi::errnum() const { return nn_errno(); }

const char *NanoMsgApi::strerror(int error) const { return nn_strerror(error); }

int NanoMsgApi::setSendTimeout(int socket, int milliseconds) const {
    return nn_setsockopt(socket, NN_SOL_SOCKET, NN_SNDTIMEO, &milliseconds, sizeof milliseconds);
}

std::int64_t NanoMsgApi::currentConnections(int socket) const {
    const std::uint64_t count = nn_get_statistic(socket, NN_STAT_CURRENT_CONNECTIONS);
    return count <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? static_cast<std::int64_t>(count)
               : -1;
}

std::uint64_t NanoMsgApi::brokenConnections(int socket) const {
    return nn_get_statistic(socket, NN_STAT_BROKEN_CONNECTIONS);
}

std::int64_t NanoMsgApi::milliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int NanoMsgApi::eagain() { return EAGAIN; }

int NanoMsgApi::etimedout() { return ETIMEDOUT; }

std::int32_t PairProtocol() { return NN_PAIR; }

template class NanoMsgSocket<NanoMsgApi, ClientTrait<NanoMsgApi>>;

} // namespace zorvant::nanomsg

namespace NNanoMsgIPCChannel {

std::string SEndpointAddress(const std::string &channelId) { return "ipc://" + channelId; }

} // namespace NNanoMsgIPCChannel
