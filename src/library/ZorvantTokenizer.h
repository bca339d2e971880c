#pragma once
// The library's full-text tokenizer, an FTS3/FTS4 tokenizer module (interface version 0). It cuts
// names into words and further into the sub-words of camel case and digit runs, so that 'bar'
// finds 'FooBar' and '808' finds 'TR808Kit'. Only ASCII is folded to lower case; '#' becomes 'C'.

// The module record's address, for "SELECT fts3_tokenizer(:name, :ptr);".
const void *SZorvantTokenizerModule();
