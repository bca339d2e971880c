#include "shared/base/RegisteredTexts.h"

// The maker's web site is a value of the build.
#ifndef ZRV_MAKER_WEB_SITE
#define ZRV_MAKER_WEB_SITE "www.zorvant.com"
#endif

namespace {

constexpr const char16_t *kPossiblePermissionProblemText =
    u"Oxil could not access the Application Support folder located in the Library folder of your home folder. "
    u"Most likely this is because of a permission problem. Please try to allow write access to that folder for "
    u"the current user. If you don't know how to do this, you can get instructions in the FAQ section at "
    u"" ZRV_MAKER_WEB_SITE ".";

} // namespace

// Registration order: keep the rows exactly as they stand (see the header).
namespace NTexts::TException {
TText sErrorNotEnoughMemory("TException", "sErrorNotEnoughMemory");
}
namespace NTexts::TAppEnvTexts {
TText sErrorAppEnvDirInaccessible("TAppEnvTexts", "sErrorAppEnvDirInaccessible");
}
namespace NTexts::AFile {
TText sErrorCantOpen("AFile", "sErrorCantOpen");
TText sErrorFileIsReadOnly("AFile", "sErrorFileIsReadOnly");
TText sErrorClose("AFile", "sErrorClose");
TText sErrorRead("AFile", "sErrorRead");
TText sErrorEOF("AFile", "sErrorEOF");
TText sErrorWrite("AFile", "sErrorWrite");
TText sErrorSeek("AFile", "sErrorSeek");
TText sErrorFilePathTooLong("AFile", "sErrorFilePathTooLong");
} // namespace NTexts::AFile
namespace NTexts::AResourceFile {
TText sErrorNoResourceFilesOnThisPlatform("AResourceFile", "sErrorNoResourceFilesOnThisPlatform");
TText sErrorFileHasNoResourceFork("AResourceFile", "sErrorFileHasNoResourceFork");
} // namespace NTexts::AResourceFile
namespace NTexts::AAppLauncher {
TText sErrorCantLaunchApp("AAppLauncher", "sErrorCantLaunchApp");
TText sErrorCantOpenUrl("AAppLauncher", "sErrorCantOpenUrl");
TText sErrorCantOpenDoc("AAppLauncher", "sErrorCantOpenDoc");
TText sErrorCantRevealInShell("AAppLauncher", "sErrorCantRevealInShell");
} // namespace NTexts::AAppLauncher
namespace NTexts::TFileDatabase {
TText sErrorDestinationFileAlreadyExists("TFileDatabase", "sErrorDestinationFileAlreadyExists");
}
namespace NTexts::NFileSystem {
TText sErrorCantCreateDirectory("NFileSystem", "sErrorCantCreateDirectory");
TText sErrorCantRenameDirectory("NFileSystem", "sErrorCantRenameDirectory");
TText sErrorCantMoveDirectory("NFileSystem", "sErrorCantMoveDirectory");
TText sErrorDirectoryNotFound("NFileSystem", "sErrorDirectoryNotFound");
TText sErrorCantDeleteFile("NFileSystem", "sErrorCantDeleteFile");
TText sErrorFileNotFound("NFileSystem", "sErrorFileNotFound");
TText sErrorCantReadFolderFlags("NFileSystem", "sErrorCantReadFolderFlags");
TText sErrorDiskFull("NFileSystem", "sErrorDiskFull");
TText sErrorCantCopyFile("NFileSystem", "sErrorCantCopyFile");
TText sErrorCantMoveFile("NFileSystem", "sErrorCantMoveFile");
TText sErrorCantRemoveReadOnlyAtrribute("NFileSystem", "sErrorCantRemoveReadOnlyAtrribute");
TText sErrorPossiblePermissonProblem("NFileSystem", "sErrorPossiblePermissonProblem", kPossiblePermissionProblemText);
} // namespace NTexts::NFileSystem
namespace NTexts::AStringHelper {
TText sOsSizeBytes("AStringHelper", "sOsSizeBytes");
TText sOsSizeKiloBytes("AStringHelper", "sOsSizeKiloBytes");
TText sOsSizeMegaBytes("AStringHelper", "sOsSizeMegaBytes");
TText sOsSizeGigaBytes("AStringHelper", "sOsSizeGigaBytes");
TText sOsSizeTeraBytes("AStringHelper", "sOsSizeTeraBytes");
} // namespace NTexts::AStringHelper
namespace NTexts::ALog {
TText sErrorUnknownOption(
    "ALog", "sErrorUnknownOption",
    u"The options file [Options.txt] contains an unknown option \u2018-$1\u2019 which will be ignored.");
TText sErrorDuplicateOption("ALog", "sErrorDuplicateOption",
                            u"The options file [Options.txt] contains an option \u2018-$1\u2019 more than once. Only "
                            u"the last instance will have any effect.");
} // namespace NTexts::ALog
namespace NTexts::AResourceManager {
TText sErrorResourcePathCannotEndWithSlash("AResourceManager", "sErrorResourcePathCannotEndWithSlash");
TText sErrorMissingResource("AResourceManager", "sErrorMissingResource");
} // namespace NTexts::AResourceManager
namespace NTexts::AFileBasedResourceManager {
TText sErrorCannotOpenResourceDirectoryForReading("AFileBasedResourceManager",
                                                  "sErrorCannotOpenResourceDirectoryForReading");
}
namespace NTexts::NDatabaseTexts {
TText sErrorCantCreateIndex("NDatabaseTexts", "sErrorCantCreateIndex");
TText sErrorDatabaseError("NDatabaseTexts", "sErrorDatabaseError");
TText sErrorCorruptedDatabaseInfo("NDatabaseTexts", "sErrorCorruptedDatabaseInfo");
TText sErrorDatabaseCorrupt("NDatabaseTexts", "sErrorDatabaseCorrupt");
} // namespace NTexts::NDatabaseTexts
namespace NTexts::TUri {
TText sErrorInvalidURIEmptyScheme("TUri", "sErrorInvalidURIEmptyScheme");
TText sErrorInvalidURIBrokenEncoding("TUri", "sErrorInvalidURIBrokenEncoding");
TText sErrorCantAscendAboveRoot("TUri", "sErrorCantAscendAboveRoot");
TText sErrorCantDescendIntoFile("TUri", "sErrorCantDescendIntoFile");
TText sErrorCantDescendByAbsoluteSubPath("TUri", "sErrorCantDescendByAbsoluteSubPath");
TText sErrorCantHandleZeroInUri("TUri", "sErrorCantHandleZeroInUri");
TText sErrorNotAFileURI("TUri", "sErrorNotAFileURI");
} // namespace NTexts::TUri
namespace NTexts::TDate {
TText sOsToday("TDate", "sOsToday", u"Today");
TText sOsYesterday("TDate", "sOsYesterday", u"Yesterday");
TText sErrorInvalidDateFormat("TDate", "sErrorInvalidDateFormat", u"Invalid date format: $1");
} // namespace NTexts::TDate
namespace NTexts::TClassId {
TText sErrorSyntax("TClassId", "sErrorSyntax");
}
namespace NTexts::TMod {
TText sInfoTextShiftMac("TMod", "sInfoTextShiftMac");
TText sInfoTextOptionMac("TMod", "sInfoTextOptionMac");
TText sInfoTextCommandMac("TMod", "sInfoTextCommandMac");
TText sInfoTextSelectionMac("TMod", "sInfoTextSelectionMac");
TText sInfoTextViewPanMac("TMod", "sInfoTextViewPanMac");
TText sInfoTextCopyMac("TMod", "sInfoTextCopyMac");
TText sInfoTextSpecialMac("TMod", "sInfoTextSpecialMac");
TText sInfoTextTimeSelectionMac("TMod", "sInfoTextTimeSelectionMac");
TText sInfoTextSlideClipContentMac("TMod", "sInfoTextSlideClipContentMac");
TText sInfoTextContextMenuMac("TMod", "sInfoTextContextMenuMac");
TText sAxCommandSymbolMac("TMod", "sAxCommandSymbolMac");
TText sAxOptionSymbolMac("TMod", "sAxOptionSymbolMac");
TText sAxShiftSymbolMac("TMod", "sAxShiftSymbolMac");
TText sInfoTextShiftPc("TMod", "sInfoTextShiftPc");
TText sInfoTextOptionPc("TMod", "sInfoTextOptionPc");
TText sInfoTextCommandPc("TMod", "sInfoTextCommandPc");
TText sInfoTextSelectionPc("TMod", "sInfoTextSelectionPc");
TText sInfoTextViewPanPc("TMod", "sInfoTextViewPanPc");
TText sInfoTextCopyPc("TMod", "sInfoTextCopyPc");
TText sInfoTextSpecialPc("TMod", "sInfoTextSpecialPc");
TText sInfoTextTimeSelectionPc("TMod", "sInfoTextTimeSelectionPc");
TText sInfoTextSlideClipContentPc("TMod", "sInfoTextSlideClipContentPc");
TText sInfoTextContextMenuPc("TMod", "sInfoTextContextMenuPc");
} // namespace NTexts::TMod
namespace NTexts::AFile {
TText sErrorCompression("AFile", "sErrorCompression");
TText sErrorCheckSum("AFile", "sErrorCheckSum");
TText sErrorFileTooLarge("AFile", "sErrorFileTooLarge");
} // namespace NTexts::AFile
namespace NTexts::AMemoryBase {
TText sErrorRead("AMemoryBase", "sErrorRead");
}
namespace NTexts::ACompound {
TText sErrorDocumentCorruptWhileReading("ACompound", "sErrorDocumentCorruptWhileReading");
TText sErrorDocumentIsFromNewerVersion("ACompound", "sErrorDocumentIsFromNewerVersion");
TText sErrorClassesMissingFromSchema("ACompound", "sErrorClassesMissingFromSchema");
} // namespace NTexts::ACompound
namespace NTexts::TXmlCompoundParser {
TText sErrorDocumentIsFromSpecificNewerVersion("TXmlCompoundParser", "sErrorDocumentIsFromSpecificNewerVersion");
}
namespace NTexts::AStream {
TText sErrorStreamSyntax("AStream", "sErrorStreamSyntax");
}
namespace NTexts::ACommonTexts {
TText sControlYes("ACommonTexts", "sControlYes", u"Yes");
TText sControlOk("ACommonTexts", "sControlOk", u"OK");
TText sControlNo("ACommonTexts", "sControlNo", u"No");
TText sControlCancel("ACommonTexts", "sControlCancel", u"Cancel");
TText sControlLearnMore("ACommonTexts", "sControlLearnMore");
TText sControlAll("ACommonTexts", "sControlAll");
TText sControlOne("ACommonTexts", "sControlOne");
TText sControlNone("ACommonTexts", "sControlNone");
TText sControlOn("ACommonTexts", "sControlOn");
TText sControlOff("ACommonTexts", "sControlOff");
TText sControlLoad("ACommonTexts", "sControlLoad");
TText sControlSave("ACommonTexts", "sControlSave");
TText sControlDontSave("ACommonTexts", "sControlDontSave");
TText sControlDelete("ACommonTexts", "sControlDelete");
TText sControlBrowse("ACommonTexts", "sControlBrowse");
TText sControlShowPrefs("ACommonTexts", "sControlShowPrefs");
TText sControlOpen("ACommonTexts", "sControlOpen");
TText sControlClose("ACommonTexts", "sControlClose");
TText sMenuRevealInFinder("ACommonTexts", "sMenuRevealInFinder");
TText sMenuShowInExplorer("ACommonTexts", "sMenuShowInExplorer");
TText sMenuShowInFolder("ACommonTexts", "sMenuShowInFolder");
TText sMenuCloudSignOut("ACommonTexts", "sMenuCloudSignOut");
TText sMenuCloudSignOutWithEmail("ACommonTexts", "sMenuCloudSignOutWithEmail");
TText sMenuRemoteContentUnpair("ACommonTexts", "sMenuRemoteContentUnpair");
TText sMenuShowInBrowser("ACommonTexts", "sMenuShowInBrowser");
TText sErrorTAEDescErrorCode("ACommonTexts", "sErrorTAEDescErrorCode");
TText sErrorTAEDescErrorMsg("ACommonTexts", "sErrorTAEDescErrorMsg");
TText sInfoTextUnsavedChanges("ACommonTexts", "sInfoTextUnsavedChanges");
TText sErrorCantCreateDirectoryWithErrCode("ACommonTexts", "sErrorCantCreateDirectoryWithErrCode");
TText sErrorCantCreateDirectoryExistingFile("ACommonTexts", "sErrorCantCreateDirectoryExistingFile");
TText sErrorInstallationIncomplete("ACommonTexts", "sErrorInstallationIncomplete");
TText sManeuverTextCutClip("ACommonTexts", "sManeuverTextCutClip");
} // namespace NTexts::ACommonTexts

const TText SNoDatabaseFileText("No Database file found");
const TText SDatabaseNotUsableText("Database is not usable");
const TText SEmptyText(TString(), nullptr, nullptr);
