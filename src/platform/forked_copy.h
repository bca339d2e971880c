#pragma once
// Whether the calling process is a copy of the one that noted itself, such as foreign code's fork
// makes, told without a system call so that the check may follow every call into that code: a page
// that the kernel empties in every copy of the address space (MADV_WIPEONFORK), raw clones included. A
// child that shares the address space (vfork, clone with CLONE_VM) empties nothing, so a caller that
// must know of one asks for the process id where that costs little; where the kernel has no such pages
// the process id is asked every time.

namespace zorvant::platform {

// Notes the calling process as the original; the first one noted stays.
void note_original_process() noexcept;

// Whether a process was noted as the original.
bool original_process_noted() noexcept;

// Whether the calling process is a copy of the noted one; false before one was noted.
bool in_copy_of_original_process() noexcept;

} // namespace zorvant::platform
