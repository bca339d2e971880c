// The executable's own exit, _exit, _Exit, quick_exit and pthread_create, which the dynamic linker gives
// the plug-in modules in place of the C library's (plugin_code_exits.h, platform/thread_owner.h). In
// the executable alone, so that no test or tool takes these in place of the C library's.

#include "platform/process_exit.h"
#include "platform/thread_owner.h"
#include "scanner/plugin_code_exits.h"

#include <cstdlib>

extern "C" {

void exit(int status) noexcept {
    NPlugins::SEndRunIfPluginCodeExits(status, __builtin_return_address(0), true);
    zorvant::platform::library_exit(status);
}

void quick_exit(int status) noexcept {
    NPlugins::SEndRunIfPluginCodeExits(status, __builtin_return_address(0));
    zorvant::platform::library_quick_exit(status);
}

void _exit(int status) {
    NPlugins::SEndRunIfPluginCodeExits(status, __builtin_return_address(0));
    zorvant::platform::terminate_process(status);
}

void _Exit(int status) noexcept {
    NPlugins::SEndRunIfPluginCodeExits(status, __builtin_return_address(0));
    zorvant::platform::terminate_process(status);
}

int pthread_create(zorvant::platform::thread_handle *thread, const zorvant::platform::thread_attributes *attributes,
                   void *(*start)(void *), void *argument) noexcept {
    return zorvant::platform::start_thread(thread, attributes, start, argument);
}

} // extern "C"
