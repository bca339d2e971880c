#pragma once
// Read access to the application's own resource files by name, wherever the resources folder lies.
// Names are relative paths with "/" between the elements; "/" names the root itself. Names come from
// document texts, so a name that would lead out of the root ("..") is refused.
#include "shared/base/AFileTypes.h"
#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"
#include "shared/base/TText.h"
#include "shared/filesystem/path.h"
#include "streams/AStreamDevice.h"

#include <vector>

class AResourceManager : public TForgetable {
public:
    virtual bool FileExists(const TString &name) = 0;
    virtual bool FolderExists(const TString &name) = 0;
    virtual std::vector<TString> ListFiles(const TString &folderName, const AFileTypes::TFileTypeMask &types) = 0;
    virtual std::vector<TString> ListFolders(const TString &folderName) = 0;
    virtual TPtr<AStreamDevice> OpenResource(const TString &name) = 0;
    virtual TString GetFullPath(const TString &name) = 0;
    virtual TString GetRelativeName(const TString &fullPath) = 0;
    virtual TText GetMissingResourceText(const TString &name);

    // The manager itself for "/", else a manager over its sub-path.
    static TPtr<AResourceManager> SCreateNested(const TPtr<AResourceManager> &manager, const TString &subPath);
    static TPtr<AResourceManager> SGetDefault();
    static void SSetDefault(const TPtr<AResourceManager> &manager);
};

class AFileBasedResourceManager : public AResourceManager {
public:
    explicit AFileBasedResourceManager(const zorvant::filesystem::path &rootFolder);

    bool FileExists(const TString &name) override;
    bool FolderExists(const TString &name) override;
    std::vector<TString> ListFiles(const TString &folderName, const AFileTypes::TFileTypeMask &types) override;
    std::vector<TString> ListFolders(const TString &folderName) override;
    TPtr<AStreamDevice> OpenResource(const TString &name) override;
    // The empty text for a name that leads out of the root.
    TString GetFullPath(const TString &name) override;
    TString GetRelativeName(const TString &fullPath) override;

private:
    // Throws for a name that leads out of the root.
    zorvant::filesystem::path Joined(const TString &name);
    // The joined folder; a missing one is shown to the user and ends the operation.
    zorvant::filesystem::path FolderOf(const TString &name);
    bool Exists(const TString &name, bool &isFolder);

    zorvant::filesystem::path mRootFolder;
};

class ANestedResourceManager : public AResourceManager {
public:
    ANestedResourceManager(const TPtr<AResourceManager> &parent, const TString &subPath);

    bool FileExists(const TString &name) override;
    bool FolderExists(const TString &name) override;
    std::vector<TString> ListFiles(const TString &folderName, const AFileTypes::TFileTypeMask &types) override;
    std::vector<TString> ListFolders(const TString &folderName) override;
    TPtr<AStreamDevice> OpenResource(const TString &name) override;
    TString GetFullPath(const TString &name) override;
    TString GetRelativeName(const TString &fullPath) override;

private:
    TString Prefixed(const TString &name) const;

    TPtr<AResourceManager> mParent;
    TString mSubPath;
};

// Whether the name stays inside the root: no ".." element.
bool SIsSafeResourceName(const TString &name);
