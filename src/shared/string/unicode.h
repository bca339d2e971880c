#pragma once
// The Unicode part of the string library in one include: never-failing UTF-8/16/32 conversion
// (utf_conversion.h), Unicode 12.1 case mapping and the natural order (case_mapping.h), and word
// boundaries for the full-text tokenizer (word_segmentation.h).

#include "shared/string/case_mapping.h"
#include "shared/string/utf_conversion.h"
#include "shared/string/word_segmentation.h"
