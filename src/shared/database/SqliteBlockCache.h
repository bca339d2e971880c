#pragma once
// SQLite's memory methods for this process. Blocks of up to 1 KiB that SQLite frees stay with the
// thread that freed them, up to 1 MiB a thread, and serve that thread's next requests of their
// size; larger blocks come from malloc and go back to it at once, and what a thread kept goes back
// to malloc when the thread ends. Preparing one statement makes and frees thousands of small blocks,
// and every open of the library prepares all its statements: SQLite would keep such blocks in the
// lookaside memory of each connection, but Debian's SQLite is built without it, and from malloc
// alone they cost a sixth more of each open.
//
// Every block carries its size in the 8 bytes before it, as with SQLite's own methods.

#include <sqlite3.h>

#include <cstddef>

const sqlite3_mem_methods &SSqliteBlockCacheMethods();

// The bytes of freed blocks the calling thread keeps.
std::size_t SSqliteBlockCacheKeptBytes();
