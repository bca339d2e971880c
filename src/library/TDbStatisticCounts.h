#pragma once
// Row counts of the library's main tables, in the order the statistics query reads them.

#include <cstdint>

struct TDbStatisticCounts {
    std::int32_t usedFiles = 0;
    std::int32_t unusedFiles = 0;
    std::int32_t ancestors = 0;
    std::int32_t metadata = 0;
    std::int32_t metadataValues = 0;
    std::int32_t places = 0;
    std::int32_t featureValues = 0;
    std::int32_t keywords = 0;
    std::int32_t devices = 0;
    std::int32_t fileDevices = 0;
};
