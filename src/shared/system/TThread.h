#pragma once
// The framework's own threads: started with a priority class, named, and joined or detached by
// their owner. In the scanner the one such thread is the IPC reader ("IPC Channel Reader"); the
// real-time class and the processor sets are complete but unused there.

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// A switch read from the debug options on demand.
class TDebugOption {
public:
    explicit TDebugOption(const char *key) noexcept : mKey(key) {}
    // Present when the debug options give the key.
    void Load();
    bool Value() const noexcept { return mPresent; }
    bool IsLoaded() const noexcept { return mLoaded; }
    const char *Key() const noexcept { return mKey; }

private:
    bool mLoaded = false;
    const char *mKey;
    bool mPresent = false;
};

class TThread {
public:
    static constexpr std::int32_t kNormalPriority = 0;
    static constexpr std::int32_t kHighestPriority = 1;
    static constexpr std::int32_t kRealTimePriority = 2;

    // Called once on the new thread with the argument.
    using TFunction = std::function<void(std::intptr_t argument)>;

    struct TDeferOptionLoad {};

    // The name is not copied: the owner keeps a constant text.
    TThread(std::int32_t priority, std::intptr_t argument, TFunction function, const char *name);
    TThread(std::int32_t priority, std::intptr_t argument, TFunction function, const char *name, TDeferOptionLoad);
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;
    // Detaches a thread that still runs; does not wait.
    ~TThread() { Detach(); }

    void LoadTimeCriticalOption() { mTimeCriticalOption.Load(); }

    // False when the system cannot create a thread. Starting while a joinable thread is attached
    // ends the program.
    bool Start();
    // False when no thread is attached; joining from the thread itself throws std::system_error
    // (resource_deadlock_would_occur).
    bool Join();
    void Detach();

    bool IsAttached() const noexcept { return mThread.joinable(); }
    const char *Name() const noexcept { return mName; }

private:
    void ThreadMain();
    void SetRealtimePriority();

    std::int32_t mPriority;
    std::intptr_t mArgument;
    TFunction mFunction;
    const char *mName;
    TDebugOption mTimeCriticalOption{"Pre9.6AudioThreadPriority"};
    std::thread mThread;
    // Held by Start until mThread is assigned: the new thread waits on it first, so that it never
    // reads mThread (a Join from the thread itself, IsAttached) while Start is still writing it.
    std::mutex mStartMutex;
};

void SSetHighestThreadPriority();

// Names the calling thread (the kernel keeps 15 bytes of the UTF-8 name).
void SSetCurrentThreadName(const char *name);
void SNameMainThread();
// A name for the calling thread given as UTF-16; 0 on success, else E_NOTIMPL's value.
std::int32_t SSetThreadDescription(const char16_t *name);

// "error <code> (0x<8 hex digits>)", then ": " and the system's text for the errno value.
std::string SWindowsErrorText(std::uint32_t code);

// The per-thread state word; 0 on a thread that never set it.
void SSetThreadStateWord(std::uintptr_t value) noexcept;
std::uintptr_t SGetThreadStateWord() noexcept;

// Ends the program with a console message when the processor lacks the 16-byte compare-exchange.
void SCheckProcessorFeatures();
