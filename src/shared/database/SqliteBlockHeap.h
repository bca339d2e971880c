#pragma once
// SQLite's memory methods for this process. Preparing one statement makes and frees thousands of
// blocks of a few dozen bytes, and every open of the library prepares all its statements: SQLite
// would take such blocks from the lookaside memory of each connection, but Debian's SQLite is built
// without it, and from malloc alone they cost about a quarter of each open.
//
// Blocks of up to 1 KiB come in sizes of 16 bytes from slabs of 64 KiB that each thread cuts up on
// its own, without a lock; a freed one goes to the freeing thread's list of its size and serves that
// thread's next request of the size. Such blocks are never given back to malloc: a list that grows
// past 64 KiB hands its blocks to a pool that all threads share, and a thread that ends hands over
// all it kept and the rest of its slab, so the small blocks of the process never outgrow the most
// it used at once. Larger blocks (page cache, statement programs) come from malloc and go back to it.
//
// Every block carries its size in the 8 bytes before it, as with SQLite's own methods; blocks are
// aligned to 8 bytes, as SQLite asks.

#include <sqlite3.h>

#include <cstddef>

const sqlite3_mem_methods &SSqliteBlockHeapMethods();

// The slabs taken from malloc so far, by all threads.
std::size_t SSqliteBlockHeapSlabCount();

// The bytes of freed small blocks the calling thread keeps for reuse.
std::size_t SSqliteBlockHeapKeptBytes();
