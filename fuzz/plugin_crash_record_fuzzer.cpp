// The reader of the plug-in crash records that a run leaves beside the library, on any bytes. It
// keeps at most its limit of records, each of three numbers in range, and always the newest: a crash,
// a sanitizer report or an exception is a finding, and so is a record that does not come back the
// same through its own line, or a live record after the text that is not kept. The same bytes as the
// name of an entry beside the record file: only a name that begins with the record's is one of its
// files, and only the record's own name is that file.

#include "scanner/plugin_crash_record.h"
#include "scanner/plugin_crash_record_names.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::vector<NPlugins::TModuleCrash> crashes = NPlugins::SParsePluginCrashRecords(text);
    if (crashes.size() > NPlugins::kMaxPluginCrashRecords)
        __builtin_trap();
    for (const NPlugins::TModuleCrash &crash : crashes) {
        if (crash.mCrashedModuleId <= 0 || crash.mCheckedModuleId < 0 ||
            (crash.mCheckedModuleState != 0 && crash.mCheckedModuleState != 4))
            __builtin_trap();
        char line[NPlugins::kPluginCrashRecordLineSize];
        const std::size_t length = NPlugins::SFormatPluginCrashRecord(crash, line);
        const std::vector<NPlugins::TModuleCrash> again =
            NPlugins::SParsePluginCrashRecords(std::string_view(line, length));
        if (again.size() != 1 || !(again.front() == crash))
            __builtin_trap();
    }
    const NPlugins::TModuleCrash live{7, 7, 4};
    char line[NPlugins::kPluginCrashRecordLineSize];
    const std::string followed =
        std::string(text) + "\n" + std::string(line, NPlugins::SFormatPluginCrashRecord(live, line));
    const std::vector<NPlugins::TModuleCrash> withLive = NPlugins::SParsePluginCrashRecords(followed);
    if (withLive.empty() || !(withLive.back() == live) || withLive.size() > NPlugins::kMaxPluginCrashRecords)
        __builtin_trap();

    constexpr std::string_view record = "lib.db-plugin-crash.txt";
    const NPlugins::TPluginCrashRecordName kind = NPlugins::SPluginCrashRecordNameKind(text, record);
    if ((kind != NPlugins::TPluginCrashRecordName::kNone && !text.starts_with(record)) ||
        ((kind == NPlugins::TPluginCrashRecordName::kRecord) != (text == record)))
        __builtin_trap();
    return 0;
}
