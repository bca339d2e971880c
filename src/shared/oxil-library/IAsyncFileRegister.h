#pragma once
// The asynchronous file register: an embedding application's hook that takes over slow library
// updates and carries them out elsewhere. The front end links it weakly and hands it an update
// instead of running the update itself; while none is linked, updates run synchronously. Nothing in
// this program installs one.
//
// Only the updates that the front end's interfaces hand over in this program are listed.

#include "shared/filesystem/path.h"
#include "library/metadata_changes.h"

class IAsyncFileRegister {
public:
    virtual void AddOrUpdateFile(const zorvant::filesystem::path &path,
                                 const zorvant::oxil_library::MetadataChanges &changes) = 0;

protected:
    ~IAsyncFileRegister() = default;
};
