#pragma once
// The block of "Init: " lines at the start of every log: which build runs, on what machine.
#include "shared/base/TString.h"
#include "shared/system/ProcessorSets.h"

#include <cstdint>
#include <string>

void SLogStartupInformation();
// One line per display adapter; not part of the block.
void SLogGraphicsDevices();
// The mask's bits, highest first, cut to the width of the group's processors in the core sets.
std::string SProcessorMaskText(std::int32_t group, std::uint64_t mask);
std::string SProcessorMaskText(std::int32_t group, std::uint64_t mask, const std::vector<TProcessorGroupCores> &sets);
TString SFormatProcessorMasks(const TGroupMasks &masks);
TString SFormatProcessorMasks(const TGroupMasks &masks, const std::vector<TProcessorGroupCores> &sets);
