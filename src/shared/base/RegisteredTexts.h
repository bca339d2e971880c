#pragma once
// The texts the system registers at start-up, each under its class name and key, and the texts held
// as globals without identity.
//
// The texts are grouped in namespaces named after the class that owns them, so that a class living
// in a higher layer can name them as its own members:
//     static constexpr const TText& sErrorCantOpen = NTexts::AFile::sErrorCantOpen;
// They are all defined in one source file, in the order of registration: language texts are
// assigned by position in STextRegistry(), so that order is a contract. Register every new text there,
// never in another source file, whose initialisers would run in an order that depends on linking.

#include "shared/base/TText.h"

namespace NTexts::TException {
extern TText sErrorNotEnoughMemory;
}
namespace NTexts::TAppEnvTexts {
extern TText sErrorAppEnvDirInaccessible;
}
namespace NTexts::AFile {
extern TText sErrorCantOpen;
extern TText sErrorFileIsReadOnly;
extern TText sErrorClose;
extern TText sErrorRead;
extern TText sErrorEOF;
extern TText sErrorWrite;
extern TText sErrorSeek;
extern TText sErrorFilePathTooLong;
extern TText sErrorCompression;
extern TText sErrorCheckSum;
extern TText sErrorFileTooLarge;
} // namespace NTexts::AFile
namespace NTexts::AResourceFile {
extern TText sErrorNoResourceFilesOnThisPlatform;
extern TText sErrorFileHasNoResourceFork;
} // namespace NTexts::AResourceFile
namespace NTexts::AAppLauncher {
extern TText sErrorCantLaunchApp;
extern TText sErrorCantOpenUrl;
extern TText sErrorCantOpenDoc;
extern TText sErrorCantRevealInShell;
} // namespace NTexts::AAppLauncher
namespace NTexts::TFileDatabase {
extern TText sErrorDestinationFileAlreadyExists;
}
namespace NTexts::NFileSystem {
extern TText sErrorCantCreateDirectory;
extern TText sErrorCantRenameDirectory;
extern TText sErrorCantMoveDirectory;
extern TText sErrorDirectoryNotFound;
extern TText sErrorCantDeleteFile;
extern TText sErrorFileNotFound;
extern TText sErrorCantReadFolderFlags;
extern TText sErrorDiskFull;
extern TText sErrorCantCopyFile;
extern TText sErrorCantMoveFile;
extern TText sErrorCantRemoveReadOnlyAtrribute;
extern TText sErrorPossiblePermissonProblem;
} // namespace NTexts::NFileSystem
namespace NTexts::AStringHelper {
extern TText sOsSizeBytes;
extern TText sOsSizeKiloBytes;
extern TText sOsSizeMegaBytes;
extern TText sOsSizeGigaBytes;
extern TText sOsSizeTeraBytes;
} // namespace NTexts::AStringHelper
namespace NTexts::ALog {
extern TText sErrorUnknownOption;
extern TText sErrorDuplicateOption;
} // namespace NTexts::ALog
namespace NTexts::AResourceManager {
extern TText sErrorResourcePathCannotEndWithSlash;
extern TText sErrorMissingResource;
} // namespace NTexts::AResourceManager
namespace NTexts::AFileBasedResourceManager {
extern TText sErrorCannotOpenResourceDirectoryForReading;
}
namespace NTexts::NDatabaseTexts {
extern TText sErrorCantCreateIndex;
extern TText sErrorDatabaseError;
extern TText sErrorCorruptedDatabaseInfo;
extern TText sErrorDatabaseCorrupt;
} // namespace NTexts::NDatabaseTexts
namespace NTexts::TUri {
extern TText sErrorInvalidURIEmptyScheme;
extern TText sErrorInvalidURIBrokenEncoding;
extern TText sErrorCantAscendAboveRoot;
extern TText sErrorCantDescendIntoFile;
extern TText sErrorCantDescendByAbsoluteSubPath;
extern TText sErrorCantHandleZeroInUri;
extern TText sErrorNotAFileURI;
} // namespace NTexts::TUri
namespace NTexts::TDate {
extern TText sOsToday;
extern TText sOsYesterday;
extern TText sErrorInvalidDateFormat;
} // namespace NTexts::TDate
namespace NTexts::TClassId {
extern TText sErrorSyntax;
}
namespace NTexts::TMod {
extern TText sInfoTextShiftMac;
extern TText sInfoTextOptionMac;
extern TText sInfoTextCommandMac;
extern TText sInfoTextSelectionMac;
extern TText sInfoTextViewPanMac;
extern TText sInfoTextCopyMac;
extern TText sInfoTextSpecialMac;
extern TText sInfoTextTimeSelectionMac;
extern TText sInfoTextSlideClipContentMac;
extern TText sInfoTextContextMenuMac;
extern TText sAxCommandSymbolMac;
extern TText sAxOptionSymbolMac;
extern TText sAxShiftSymbolMac;
extern TText sInfoTextShiftPc;
extern TText sInfoTextOptionPc;
extern TText sInfoTextCommandPc;
extern TText sInfoTextSelectionPc;
extern TText sInfoTextViewPanPc;
extern TText sInfoTextCopyPc;
extern TText sInfoTextSpecialPc;
extern TText sInfoTextTimeSelectionPc;
extern TText sInfoTextSlideClipContentPc;
extern TText sInfoTextContextMenuPc;
} // namespace NTexts::TMod
namespace NTexts::AMemoryBase {
extern TText sErrorRead;
}
namespace NTexts::ACompound {
extern TText sErrorDocumentCorruptWhileReading;
extern TText sErrorDocumentIsFromNewerVersion;
extern TText sErrorClassesMissingFromSchema;
} // namespace NTexts::ACompound
namespace NTexts::TXmlCompoundParser {
extern TText sErrorDocumentIsFromSpecificNewerVersion;
}
namespace NTexts::AStream {
extern TText sErrorStreamSyntax;
}
namespace NTexts::ACommonTexts {
extern TText sControlYes;
extern TText sControlOk;
extern TText sControlNo;
extern TText sControlCancel;
extern TText sControlLearnMore;
extern TText sControlAll;
extern TText sControlOne;
extern TText sControlNone;
extern TText sControlOn;
extern TText sControlOff;
extern TText sControlLoad;
extern TText sControlSave;
extern TText sControlDontSave;
extern TText sControlDelete;
extern TText sControlBrowse;
extern TText sControlShowPrefs;
extern TText sControlOpen;
extern TText sControlClose;
extern TText sMenuRevealInFinder;
extern TText sMenuShowInExplorer;
extern TText sMenuShowInFolder;
extern TText sMenuCloudSignOut;
extern TText sMenuCloudSignOutWithEmail;
extern TText sMenuRemoteContentUnpair;
extern TText sMenuShowInBrowser;
extern TText sErrorTAEDescErrorCode;
extern TText sErrorTAEDescErrorMsg;
extern TText sInfoTextUnsavedChanges;
extern TText sErrorCantCreateDirectoryWithErrCode;
extern TText sErrorCantCreateDirectoryExistingFile;
extern TText sErrorInstallationIncomplete;
extern TText sManeuverTextCutClip;
} // namespace NTexts::ACommonTexts

// On-the-fly texts held as globals (no class, no key).
extern const TText SNoDatabaseFileText;
extern const TText SDatabaseNotUsableText;
// Empty, without class and key.
extern const TText SEmptyText;
