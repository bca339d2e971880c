#pragma once
// Library slices: parts of the library that an installed content package brings along with a root
// folder of its own. The host keeps a registry of them; a front end without one answers through
// TNoopLibrarySliceRegistry, which knows no slices. The library clean-up asks it for the slice of the
// core library's pack.

#include "shared/base/TForgetable.h"
#include "shared/base/TInterfacePair.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <string>
#include <vector>

class ILibrarySlice {
public:
    virtual zorvant::filesystem::path GetRootFolder() = 0;

protected:
    ~ILibrarySlice() = default;
};

class ILibrarySliceRegistry {
public:
    virtual TInterfacePair<ILibrarySlice> FindSliceByRootFolder(const zorvant::filesystem::path &folder) = 0;
    virtual TInterfacePair<ILibrarySlice> FindSliceContaining(const zorvant::filesystem::path &path) = 0;
    virtual TInterfacePair<ILibrarySlice> FindSliceByPackId(const TString &packId) = 0;
    virtual bool IsSliceRootFolder(const zorvant::filesystem::path &folder) = 0;
    virtual bool HasSlices() = 0;
    virtual std::u16string GetSlicesFolder() = 0;
    virtual std::vector<TInterfacePair<ILibrarySlice>> GetSlices() = 0;

protected:
    ~ILibrarySliceRegistry() = default;
};

class TNoopLibrarySliceRegistry : public TForgetable, public ILibrarySliceRegistry {
public:
    TInterfacePair<ILibrarySlice> FindSliceByRootFolder(const zorvant::filesystem::path &) override { return {}; }
    TInterfacePair<ILibrarySlice> FindSliceContaining(const zorvant::filesystem::path &) override { return {}; }
    TInterfacePair<ILibrarySlice> FindSliceByPackId(const TString &) override { return {}; }
    bool IsSliceRootFolder(const zorvant::filesystem::path &) override { return false; }
    bool HasSlices() override { return false; }
    std::u16string GetSlicesFolder() override { return {}; }
    std::vector<TInterfacePair<ILibrarySlice>> GetSlices() override { return {}; }
};
