#pragma once
// Runs the real scanner executable and the database tool as child processes and reads the library
// database they leave behind through SQLite directly, as the host would.

#include "ipc_test_support.h"
#include "plugin_test_support.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace scantest {

inline std::string scannerPath() { return ZRV_SCANNER_EXE; }
inline std::string createDbPath() { return ZRV_CREATE_DB_EXE; }
inline std::filesystem::path fixturesFolder() { return std::filesystem::path(ZRV_TEST_BINARY_DIR) / "fixtures"; }

struct RunResult {
    int mExitCode = -1;
    std::string mOut;
    std::string mErr;

    bool OutHas(const std::string &text) const { return mOut.find(text) != std::string::npos; }
    bool ErrHas(const std::string &text) const { return mErr.find(text) != std::string::npos; }
};

// Outputs of a child that are pipes whose reading end is closed before it starts, as from a host or
// a shell that stopped reading: every write to them fails.
enum ClosedOutputs : int {
    kNoClosedOutput = 0,
    kStdoutClosed = 1,
    kStderrClosed = 2,
};

// Runs a program with its outputs in files of the folder and the log files below it (HOME and
// XDG_STATE_HOME point there) and waits for its end; a child still running after the limit, which is
// only there so that a hung child cannot hang the test, is killed (-1). An
// entry "NAME=value" of the extra environment replaces the variable, a bare "NAME" removes it. The
// child runs in the working folder when one is given. An output named in closedOutputs is a closed
// pipe instead of its file. whileRunning, when given, is called with the child's process id once it
// has started, before its end is waited for: a test waits there for what the child does. A standard
// output descriptor, when given, is the child's standard output instead of its file.
inline RunResult runProgram(const std::vector<std::string> &arguments, const std::filesystem::path &folder,
                            std::chrono::milliseconds limit = zorvant::testing::kPatience,
                            const std::vector<std::string> &extraEnvironment = {},
                            const std::filesystem::path &workingFolder = {}, int closedOutputs = kNoClosedOutput,
                            const std::function<void(pid_t)> &whileRunning = {}, int standardOutput = -1) {
    // Several children may be started at once from threads of the test.
    static std::atomic<int> counter = 0;
    const std::string stem = "run-" + std::to_string(++counter);
    const std::filesystem::path out = folder / (stem + ".out");
    const std::filesystem::path err = folder / (stem + ".err");
    std::vector<std::string> given{"HOME=" + (folder / "home").string(),
                                   "XDG_STATE_HOME=" + (folder / "home/state").string()};
    given.insert(given.end(), extraEnvironment.begin(), extraEnvironment.end());
    const auto nameOf = [](const std::string &entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (std::none_of(given.begin(), given.end(), [&](const std::string &g) { return nameOf(g) == nameOf(text); }))
            environment.push_back(text);
    }
    for (std::size_t i = 0; i < given.size(); ++i) {
        const bool replacedLater = std::any_of(given.begin() + static_cast<std::ptrdiff_t>(i) + 1, given.end(),
                                               [&](const std::string &g) { return nameOf(g) == nameOf(given[i]); });
        if (!replacedLater && given[i].find('=') != std::string::npos)
            environment.push_back(given[i]);
    }
    std::vector<char *> argv, envp;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::vector<int> pipeEnds;
    struct Output {
        int mDescriptor;
        const std::filesystem::path *mFile;
        int mClosedFlag;
    };
    for (const Output &output : {Output{1, &out, kStdoutClosed}, Output{2, &err, kStderrClosed}}) {
        int ends[2];
        if (output.mDescriptor == 1 && standardOutput >= 0) {
            posix_spawn_file_actions_adddup2(&actions, standardOutput, 1);
        } else if ((closedOutputs & output.mClosedFlag) != 0 && ::pipe2(ends, O_CLOEXEC) == 0) {
            ::close(ends[0]);
            posix_spawn_file_actions_adddup2(&actions, ends[1], output.mDescriptor);
            pipeEnds.push_back(ends[1]);
        } else {
            posix_spawn_file_actions_addopen(&actions, output.mDescriptor, output.mFile->c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
    }
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = -1;
    RunResult result;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    for (const int end : pipeEnds)
        ::close(end);
    if (spawned == 0) {
        if (whileRunning)
            whileRunning(pid);
        int status = 0;
        const bool ended = zorvant::testing::WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limit);
        if (ended) {
            result.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    result.mOut = ipctest::readFile(out);
    result.mErr = ipctest::readFile(err);
    return result;
}

inline RunResult runScanner(std::vector<std::string> arguments, const std::filesystem::path &folder,
                            std::chrono::milliseconds limit = zorvant::testing::kPatience) {
    arguments.insert(arguments.begin(), scannerPath());
    return runProgram(arguments, folder, limit);
}

// A fresh library database made by the tool, as the host makes one.
inline std::filesystem::path createDatabase(const std::filesystem::path &folder, const std::string &name = "lib.db") {
    const std::filesystem::path file = folder / name;
    runProgram({createDbPath(), file.string()}, folder);
    return file;
}

// The argument vector that runs the program as the user nobody through setpriv, so that permissions
// bite although the tests run as root; empty when the machine has no setpriv.
inline std::vector<std::string> asNobody(const std::vector<std::string> &arguments) {
    for (const char *setpriv : {"/usr/bin/setpriv", "/bin/setpriv"}) {
        if (::access(setpriv, X_OK) == 0) {
            std::vector<std::string> command{setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
            command.insert(command.end(), arguments.begin(), arguments.end());
            return command;
        }
    }
    return {};
}

// A folder that every user may enter and write, for a child that runs as nobody: the test program's
// own folder is root's alone. Removed with what is in it.
class SharedFolder {
public:
    SharedFolder() {
        std::string pattern = zorvant::testing::TemporaryBase() + "/zrv-shared-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr && ::chmod(pattern.c_str(), 0777) == 0)
            mPath = pattern;
    }
    ~SharedFolder() {
        std::error_code ignored;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ignored);
    }
    SharedFolder(const SharedFolder &) = delete;
    SharedFolder &operator=(const SharedFolder &) = delete;

    const std::filesystem::path &path() const { return mPath; }
    // HOME and XDG_STATE_HOME below the folder, for runProgram's extra environment.
    std::vector<std::string> homeEnvironment() const {
        return {"HOME=" + (mPath / "home").string(), "XDG_STATE_HOME=" + (mPath / "home/state").string()};
    }

private:
    std::filesystem::path mPath;
};

// The scanner's log file of a run whose home folder is the given one.
inline std::filesystem::path logFileBelow(const std::filesystem::path &home) {
    return home / "state/Zorvant/Oxil 12.0.10/VudivaVadezaz.txt";
}

using Rows = std::vector<std::vector<std::string>>;

// Every row of the query, each column as text ("NULL" for a null).
inline Rows query(const std::filesystem::path &database, const std::string &sql) {
    Rows rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                    const unsigned char *text = sqlite3_column_text(statement, i);
                    row.push_back(text ? reinterpret_cast<const char *>(text) : "NULL");
                }
                rows.push_back(row);
            }
            sqlite3_finalize(statement);
        } else {
            rows.push_back({std::string("error: ") + sqlite3_errmsg(db)});
        }
    }
    sqlite3_close(db);
    return rows;
}

inline std::string queryOne(const std::filesystem::path &database, const std::string &sql) {
    const Rows rows = query(database, sql);
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

inline void execute(const std::filesystem::path &database, const std::string &sql) {
    sqlite3 *db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Module scan states by the name of the module file or bundle (the last element of its path).
inline std::map<std::string, int> moduleStates(const std::filesystem::path &database) {
    std::map<std::string, int> states;
    for (const auto &row : query(database, "SELECT path, scanstate FROM plugin_modules"))
        states[std::filesystem::path(row[0]).filename().string()] = std::stoi(row[1]);
    return states;
}

inline int countLines(const std::string &text, const std::string &needle) {
    int count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

} // namespace scantest
