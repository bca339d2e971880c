// A stand-in for the host at the other end of the scanner's IPC channel. It binds the address, answers
// the sync request with an acknowledge, writes one line per frame it receives ("sync",
// "update <total> <current>", "current-plugin <name>", "scan done", "malformed ..."), can send a stop
// after the k-th "current-plugin", and exits on "scan" "done". It decodes the frames itself, from the
// wire layout, so that it checks the scanner's encoder rather than sharing it.
//
// With --big-frame BYTES it sends, just before the stop, one frame of that many bytes (a named message
// "big" with a body of blanks). With --sent-count FILE it writes, once it has sent the stop, how many
// frames it has sent in all into FILE, so that a test module can hold the scan until the scanner has
// received them. With --pause-after K it stops reading after the k-th "current-plugin" ("paused"), as
// a busy host does, until the file named by --resume-on exists.
//
// With --oversize-frame BYTES it sends, right after its first acknowledge, one such frame of that many
// bytes (above the scanner's receive limit, it costs the connection) and goes on receiving. With
// --stop-after-ms MS as well it sends a stop that many milliseconds after that frame, from a thread of
// its own, and writes into the --sent-count file how many frames it sent after the big one (those that
// can reach the scanner's renewed socket). Meanwhile it watches its own nanomsg: a pair socket that
// still counts a connection for which the process holds no connected socket for a second is wedged for
// good (its sends succeed and reach no one, it refuses every new connection). It then says "wedged"
// with its counts, writes 0 into the --sent-count file, so that nothing waits for frames that cannot
// come, and exits with 3.
//
// With --end-on FILE it ends once that file exists ("ended with N connections", N the connections it
// accepted), also when no frame ever came; --limit MS bounds every wait for a frame otherwise.
//
// fake_host <address> [--stop-after K] [--no-ack] [--limit MS] [--big-frame BYTES] [--sent-count FILE]
//           [--pause-after K --resume-on FILE] [--oversize-frame BYTES [--stop-after-ms MS]] [--end-on FILE]

#include <nanomsg/nn.h>
#include <nanomsg/pair.h>
#include <rapidjson/document.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::int32_t readInt32(const unsigned char *bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return static_cast<std::int32_t>(value);
}

void say(const std::string &line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Named message fields must carry their zero byte and add up exactly.
bool decodeNamed(const unsigned char *payload, std::size_t size, std::string &name, std::string &body) {
    if (size < 8)
        return false;
    const std::int32_t n = readInt32(payload);
    const std::int32_t b = readInt32(payload + 4);
    if (n <= 0 || b <= 0 || size != 8 + static_cast<std::size_t>(n) + static_cast<std::size_t>(b))
        return false;
    if (payload[8 + n - 1] != 0 || payload[8 + n + b - 1] != 0)
        return false;
    name.assign(reinterpret_cast<const char *>(payload + 8), static_cast<std::size_t>(n - 1));
    body.assign(reinterpret_cast<const char *>(payload + 8 + n), static_cast<std::size_t>(b - 1));
    return true;
}

// A named message "big" whose body of blanks makes the frame that many bytes long (at least 14).
std::string namedFrameOfSize(long size) {
    std::string frame(static_cast<std::size_t>(size), ' ');
    const auto putInt32 = [&](std::size_t at, std::uint32_t value) {
        for (int k = 0; k < 4; ++k)
            frame[at + static_cast<std::size_t>(k)] = static_cast<char>(value >> (8 * k));
    };
    frame[0] = 4;
    putInt32(1, 4);
    putInt32(5, static_cast<std::uint32_t>(size - 13));
    std::memcpy(&frame[9], "big", 4);
    frame.back() = '\0';
    return frame;
}

bool fileExists(const std::string &path) { return !path.empty() && ::access(path.c_str(), F_OK) == 0; }

// Whole or not at all: a reader never sees a part of the number.
void writeNumber(const std::string &path, long number) {
    const std::string partial = path + ".partial";
    if (std::FILE *file = std::fopen(partial.c_str(), "w")) {
        std::fprintf(file, "%ld\n", number);
        std::fclose(file);
        std::rename(partial.c_str(), path.c_str());
    }
}

// Waits for the file a few milliseconds at a time; a minute at most, so that a host left waiting never
// outlives its test for long.
void waitForFile(const std::string &path) {
    for (int round = 0; round < 12000 && !fileExists(path); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The connected sockets of this process: its socket descriptors that do not listen.
int connectedSockets() {
    int count = 0;
    if (DIR *descriptors = ::opendir("/proc/self/fd")) {
        while (const dirent *entry = ::readdir(descriptors)) {
            const int fd = std::atoi(entry->d_name);
            struct stat status {};
            int listens = 0;
            socklen_t size = sizeof listens;
            if (entry->d_name[0] != '.' && ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode) &&
                ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listens, &size) == 0 && listens == 0)
                ++count;
        }
        ::closedir(descriptors);
    }
    return count;
}

// nanomsg's count of the pair socket's live connections (accepted, not yet broken) against the
// connected sockets the process holds; "" while they agree.
std::string deadConnections(int socket) {
    const std::uint64_t accepted = nn_get_statistic(socket, NN_STAT_ACCEPTED_CONNECTIONS);
    const std::uint64_t broken = nn_get_statistic(socket, NN_STAT_BROKEN_CONNECTIONS);
    if (accepted <= broken || connectedSockets() != 0)
        return "";
    return std::to_string(accepted) + " accepted, " + std::to_string(broken) + " broken, " +
           std::to_string(nn_get_statistic(socket, NN_STAT_CURRENT_CONNECTIONS)) + " current, no connected socket";
}

std::string describe(const std::string &name, const std::string &body) {
    rapidjson::Document json;
    if (name == "update") {
        if (json.Parse(body.c_str()).HasParseError() || !json.IsObject() || json.MemberCount() != 2 ||
            !json.HasMember("total") || !json.HasMember("current") || !json["total"].IsInt() ||
            !json["current"].IsInt() || std::strcmp(json.MemberBegin()->name.GetString(), "total") != 0)
            return "malformed update " + body;
        return "update " + std::to_string(json["total"].GetInt()) + " " + std::to_string(json["current"].GetInt());
    }
    if (name == "current-plugin") {
        if (json.Parse(body.c_str()).HasParseError() || !json.IsObject() || json.MemberCount() != 1 ||
            !json.HasMember("name") || !json["name"].IsString())
            return "malformed current-plugin " + body;
        return "current-plugin " + std::string(json["name"].GetString(), json["name"].GetStringLength());
    }
    return name + " " + body;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fake_host <address> [--stop-after K] [--no-ack] [--limit MS] [--big-frame BYTES] "
                             "[--sent-count FILE] [--pause-after K --resume-on FILE] [--oversize-frame BYTES "
                             "[--stop-after-ms MS]] [--end-on FILE]\n");
        return 64;
    }
    const std::string address = argv[1];
    int stopAfter = -1;
    int limitMs = 30000;
    bool acknowledge = true;
    long bigFrame = 0;
    std::string sentCountFile;
    int pauseAfter = -1;
    std::string resumeFile;
    long oversizeFrame = 0;
    std::string endFile;
    int stopAfterMs = -1;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--stop-after" && i + 1 < argc)
            stopAfter = std::stoi(argv[++i]);
        else if (option == "--limit" && i + 1 < argc)
            limitMs = std::stoi(argv[++i]);
        else if (option == "--big-frame" && i + 1 < argc)
            bigFrame = std::stol(argv[++i]);
        else if (option == "--sent-count" && i + 1 < argc)
            sentCountFile = argv[++i];
        else if (option == "--pause-after" && i + 1 < argc)
            pauseAfter = std::stoi(argv[++i]);
        else if (option == "--resume-on" && i + 1 < argc)
            resumeFile = argv[++i];
        else if (option == "--oversize-frame" && i + 1 < argc)
            oversizeFrame = std::stol(argv[++i]);
        else if (option == "--end-on" && i + 1 < argc)
            endFile = argv[++i];
        else if (option == "--stop-after-ms" && i + 1 < argc)
            stopAfterMs = std::stoi(argv[++i]);
        else if (option == "--no-ack")
            acknowledge = false;
    }

    const int socket = nn_socket(AF_SP, NN_PAIR);
    if (socket < 0 || nn_bind(socket, address.c_str()) < 0) {
        say(std::string("bind failed: ") + nn_strerror(nn_errno()));
        return 1;
    }
    // Waiting for the end file, the host looks for it between short waits for a frame, and so it looks
    // at its own nanomsg once it has sent the oversize frame.
    const int receiveMs = !endFile.empty() ? 10 : oversizeFrame > 0 ? 100 : limitMs;
    nn_setsockopt(socket, NN_SOL_SOCKET, NN_RCVTIMEO, &receiveMs, sizeof receiveMs);
    say("bound");

    std::atomic<long> sent{0};
    const auto send = [&](const void *bytes, std::size_t size) {
        nn_send(socket, bytes, size, 0);
        ++sent;
    };
    int plugins = 0;
    std::thread stopper;
    bool watchNanomsg = false;
    int idleMs = 0;
    int deadForMs = 0;
    for (;;) {
        void *buffer = nullptr;
        const int size = nn_recv(socket, &buffer, NN_MSG, 0);
        if (size < 0 && nn_errno() == ETIMEDOUT && endFile.empty() && receiveMs < limitMs) {
            const std::string dead = watchNanomsg ? deadConnections(socket) : "";
            deadForMs = dead.empty() ? 0 : deadForMs + receiveMs;
            if (deadForMs >= 1000) {
                say("wedged: " + dead);
                if (!sentCountFile.empty())
                    writeNumber(sentCountFile, 0);
                // The stop's send may never return; the process ends without waiting for it.
                std::_Exit(3);
            }
            idleMs += receiveMs;
            if (idleMs < limitMs)
                continue;
        }
        if (size < 0 && nn_errno() == ETIMEDOUT && !endFile.empty()) {
            if (!fileExists(endFile))
                continue;
            say("ended with " + std::to_string(nn_get_statistic(socket, NN_STAT_ACCEPTED_CONNECTIONS)) +
                " connections");
            if (stopper.joinable())
                stopper.join();
            nn_close(socket);
            return 0;
        }
        if (size < 0) {
            say(std::string("receive ended: ") + nn_strerror(nn_errno()));
            // A stop that found no connection is still waiting in its send.
            std::_Exit(2);
        }
        idleMs = 0;
        deadForMs = 0;
        const auto *bytes = static_cast<const unsigned char *>(buffer);
        std::string line;
        bool done = false;
        bool sendStop = false;
        bool pause = false;
        if (size == 1 && bytes[0] == 0) {
            line = "sync";
        } else if (size >= 1 && bytes[0] == 4) {
            std::string name;
            std::string body;
            if (!decodeNamed(bytes + 1, static_cast<std::size_t>(size - 1), name, body)) {
                line = "malformed frame of " + std::to_string(size) + " bytes";
            } else {
                line = describe(name, body);
                done = name == "scan" && body == "done";
                if (name == "current-plugin") {
                    ++plugins;
                    sendStop = plugins == stopAfter;
                    pause = plugins == pauseAfter;
                }
            }
        } else {
            line = "unexpected frame of " + std::to_string(size) + " bytes";
        }
        nn_freemsg(buffer);
        say(line);
        if (line == "sync" && acknowledge) {
            const unsigned char ack = 1;
            send(&ack, 1);
        }
        if (line == "sync" && oversizeFrame > 13) {
            const std::string frame = namedFrameOfSize(oversizeFrame);
            oversizeFrame = 0;
            send(frame.data(), frame.size());
            say("sent oversize frame");
            watchNanomsg = true;
            const long before = sent.load();
            if (stopAfterMs >= 0)
                stopper = std::thread([&, stopAfterMs, before] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
                    const unsigned char stop = 2;
                    send(&stop, 1);
                    say("sent stop");
                    if (!sentCountFile.empty())
                        writeNumber(sentCountFile, sent.load() - before);
                });
        }
        if (sendStop && bigFrame > 13) {
            const std::string frame = namedFrameOfSize(bigFrame);
            send(frame.data(), frame.size());
            say("sent big frame");
        }
        if (sendStop) {
            const unsigned char stop = 2;
            send(&stop, 1);
            say("sent stop");
            if (!sentCountFile.empty())
                writeNumber(sentCountFile, sent.load());
        }
        if (pause) {
            say("paused");
            waitForFile(resumeFile);
        }
        if (done)
            break;
    }
    // Lets nanomsg hand over what was sent last before the socket goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (stopper.joinable())
        stopper.join();
    nn_close(socket);
    return 0;
}
