/*
 * Runs a function on a thread owned by a TThread, and holds the helpers that act on the calling
 * thread: priority, name and state word. Start launches ThreadMain, which waits for Start to
 * finish, then sets up the signal stack, priority and name before it calls the function, so the
 * function begins with all of them in place. The owner ends the attachment with Join or Detach.
 */
#include "shared/system/TThread.h"

#include "diagnostics/debug_option_lookup.h"
#include "diagnostics/log_line.h"
#include "platform/cpu_features.h"
#include "platform/error_text.h"
#include "platform/signals.h"
#include "platform/thread_name.h"
#include "platform/thread_priority.h"
#include "shared/string/utf_conversion.h"
#include "shared/system/ProcessorSets.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace {

constexpr std::int32_t kENotImpl = static_cast<std::int32_t>(0x80004001);

// SRunMainThreadHook tests a bit of this word to recognise the main thread; the initial 0 makes
// other threads fail that test.
thread_local std::uintptr_t tThreadStateWord = 0;

} // namespace

void TDebugOption::Load() {
    // Only the presence of the key counts, not a value given with it. mLoaded tells a missing key
    // from one not looked up yet.
    mPresent = SLookupDebugOption(mKey).has_value();
    mLoaded = true;
}

TThread::TThread(std::int32_t priority, std::intptr_t argument, TFunction function, const char *name)
    : TThread(priority, argument, std::move(function), name, TDeferOptionLoad{}) {
    // The constructor with TDeferOptionLoad leaves this step out; the option then reads as false
    // until LoadTimeCriticalOption is called.
    mTimeCriticalOption.Load();
}

TThread::TThread(std::int32_t priority, std::intptr_t argument, TFunction function, const char *name, TDeferOptionLoad)
    : mPriority(priority), mArgument(argument), mFunction(std::move(function)), mName(name) {}

bool TThread::Start() {
    try {
        const std::lock_guard<std::mutex> started(mStartMutex);
        mThread = std::thread(&TThread::ThreadMain, this);
        return true;
    } catch (const std::system_error &) {
        // mThread is still empty after a failed creation, so Start may be called again.
        return false;
    }
}

bool TThread::Join() {
    // Not joinable covers a thread never started, one that failed to start, and one already joined
    // or detached.
    if (!mThread.joinable()) {
        return false;
    }
    mThread.join();
    return true;
}

void TThread::Detach() {
    if (mThread.joinable()) {
        mThread.detach();
    }
}

void TThread::ThreadMain() {
    { const std::lock_guard<std::mutex> started(mStartMutex); }
    // Crash handling reports a stack overflow on this thread only with a stack of its own to run on.
    if (zorvant::platform::fault_handlers_installed()) {
        // An alternate signal stack belongs to a single thread, so it has to be installed from the
        // new thread itself.
        zorvant::platform::install_alternate_signal_stack();
    }
    // Other values, kNormalPriority among them, leave the priority as the thread was created with.
    if (mPriority == kHighestPriority) {
        SSetHighestThreadPriority();
    } else if (mPriority == kRealTimePriority) {
        SetRealtimePriority();
    }
    SSetCurrentThreadName(mName);
    // An exception that escapes the function ends the program through std::terminate, as does
    // calling an empty function.
    mFunction(mArgument);
}

void TThread::SetRealtimePriority() {
    // Both the time-critical priority and the "Pro Audio" class are SCHED_FIFO here; only the latter
    // reports a refusal, as the system did for the multimedia class service.
    const bool scheduled = zorvant::platform::set_current_thread_realtime();
    if (!mTimeCriticalOption.Value() && !scheduled) {
        // errno is saved first, because the calls that build the log line may overwrite it.
        const int error = errno;
        zorvant::logging::openLine(zorvant::logging::kWarn, "default")
            << "SetRealtimePriority: could not categorize thread named '" << (mName != nullptr ? mName : "(null)")
            << "' as 'Pro Audio'. (" << SWindowsErrorText(static_cast<std::uint32_t>(error)) << ")";
    }
    // The affinity is applied even when the real-time scheduling was refused.
    SApplyRealTimeThreadAffinity();
}

void SSetHighestThreadPriority() { zorvant::platform::raise_current_thread_priority(); }

void SSetCurrentThreadName(const char *name) {
    if (name != nullptr) {
        zorvant::platform::set_current_thread_name(name);
    }
}

void SNameMainThread() { SSetCurrentThreadName("MainThread"); }

std::int32_t SSetThreadDescription(const char16_t *name) {
    // Constructing a std::u16string from null is undefined, so null is answered before the
    // conversion.
    if (name == nullptr) {
        return kENotImpl;
    }
    const std::string utf8 = zorvant::string::utf16_to_utf8(std::u16string(name));
    return zorvant::platform::set_current_thread_name(utf8) ? 0 : kENotImpl;
}

std::string SWindowsErrorText(std::uint32_t code) {
    char buffer[64];
    // The longest result, "error 4294967295 (0xffffffff)", has 29 characters and fits the buffer.
    // Code 13 gives "error 13 (0x0000000d)".
    std::snprintf(buffer, sizeof buffer, "error %u (0x%08x)", code, code);
    std::string text = buffer;
    std::string message = zorvant::platform::errno_text(static_cast<int>(code));
    // Trailing blanks go first, so a text of blanks alone adds no ": " either.
    while (!message.empty() && message.back() == ' ') {
        message.pop_back();
    }
    if (!message.empty()) {
        text += ": " + message;
    }
    return text;
}

void SSetThreadStateWord(std::uintptr_t value) noexcept { tThreadStateWord = value; }

std::uintptr_t SGetThreadStateWord() noexcept { return tThreadStateWord; }

void SCheckProcessorFeatures() {
    if (!zorvant::platform::supports_cmpxchg16b()) {
        std::fputs("This software cannot run on this computer because the processor does not support certain "
                   "required features (CMPXCHG16b instruction)\n",
                   stdout);
        std::fflush(stdout);
        // std::exit runs the static destructors but does not unwind the stack, so locals of the
        // callers are not destroyed.
        std::exit(1);
    }
}
