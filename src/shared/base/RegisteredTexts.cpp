/*
 * Builds the program's fixed messages and labels as global TText objects early in static
 * initialisation, so that start-up code of later ranks can already use them. The texts in the
 * named groups hand their class name and key to the constructor, and some also pass their wording
 * in place. Together they form one long sequence; the namespaces qualify the C++ names and play no
 * part in the order. Three unkeyed globals follow, and a final record object notes the step once
 * everything above it is constructed. A new text takes a definition here and a matching extern
 * declaration in the header.
 */
#include "shared/base/RegisteredTexts.h"

#include "shared/base/StartupSteps.h"

// The maker's web site is a value of the build.
#ifndef ZRV_MAKER_WEB_SITE
#define ZRV_MAKER_WEB_SITE "www.zorvant.com"
#endif

namespace {

// The adjacent literals join into one UTF-16 string at compile time, and the plain literal of the
// web site takes on the u prefix of its neighbours. A build that sets ZRV_MAKER_WEB_SITE therefore
// has to define it as a quoted string literal; a bare word or the name of a variable would not
// compile here.
constexpr const char16_t *kPossiblePermissionProblemText =
    u"Oxil could not access the Application Support folder located in the Library folder of your home folder. "
    u"Most likely this is because of a permission problem. Please try to allow write access to that folder for "
    u"the current user. If you don't know how to do this, you can get instructions in the FAQ section at "
    u"" ZRV_MAKER_WEB_SITE ".";

} // namespace

// Registration order: keep the rows exactly as they stand (see the header). Every text carries the
// registered texts' start-up rank: initialisers of one rank in one file run in the order of the file,
// so the rank keeps that order and puts all of them before the ordinary initialisers of any layer.
namespace NTexts::TException {
// Counted from one through this file, this text is number 1, the next is 2 and sErrorCantOpen is
// 3. A row inserted between them would move every later text up by one and pair it with the
// language text of its neighbour.
ZRV_STARTUP_STEP(1030) TText sErrorNotEnoughMemory("TException", "sErrorNotEnoughMemory");
}
namespace NTexts::TAppEnvTexts {
ZRV_STARTUP_STEP(1030) TText sErrorAppEnvDirInaccessible("TAppEnvTexts", "sErrorAppEnvDirInaccessible");
}
namespace NTexts::AFile {
// These eight take the places 3 to 10. They are not all the texts of AFile: three more stand
// further down in a second block of the same namespace. The header declares the eleven together,
// which has no effect on the order, since an extern declaration constructs nothing.
ZRV_STARTUP_STEP(1030) TText sErrorCantOpen("AFile", "sErrorCantOpen");
ZRV_STARTUP_STEP(1030) TText sErrorFileIsReadOnly("AFile", "sErrorFileIsReadOnly");
ZRV_STARTUP_STEP(1030) TText sErrorClose("AFile", "sErrorClose");
ZRV_STARTUP_STEP(1030) TText sErrorRead("AFile", "sErrorRead");
ZRV_STARTUP_STEP(1030) TText sErrorEOF("AFile", "sErrorEOF");
ZRV_STARTUP_STEP(1030) TText sErrorWrite("AFile", "sErrorWrite");
ZRV_STARTUP_STEP(1030) TText sErrorSeek("AFile", "sErrorSeek");
ZRV_STARTUP_STEP(1030) TText sErrorFilePathTooLong("AFile", "sErrorFilePathTooLong");
} // namespace NTexts::AFile
namespace NTexts::AResourceFile {
// The rank on a line of its own belongs to the definition below it, so the two lines have to be
// moved or copied as one. Without its rank the text would be built among the ordinary
// initialisers, after the ranked ones and after the step has been recorded.
ZRV_STARTUP_STEP(1030)
TText sErrorNoResourceFilesOnThisPlatform("AResourceFile", "sErrorNoResourceFilesOnThisPlatform");
ZRV_STARTUP_STEP(1030) TText sErrorFileHasNoResourceFork("AResourceFile", "sErrorFileHasNoResourceFork");
} // namespace NTexts::AResourceFile
namespace NTexts::AAppLauncher {
// Nothing ties the two strings to the namespace and the variable around them. The compiler accepts
// a mismatch, so a row that is copied needs its class string, its key and its identifier changed
// by hand.
ZRV_STARTUP_STEP(1030) TText sErrorCantLaunchApp("AAppLauncher", "sErrorCantLaunchApp");
ZRV_STARTUP_STEP(1030) TText sErrorCantOpenUrl("AAppLauncher", "sErrorCantOpenUrl");
ZRV_STARTUP_STEP(1030) TText sErrorCantOpenDoc("AAppLauncher", "sErrorCantOpenDoc");
ZRV_STARTUP_STEP(1030) TText sErrorCantRevealInShell("AAppLauncher", "sErrorCantRevealInShell");
} // namespace NTexts::AAppLauncher
namespace NTexts::TFileDatabase {
ZRV_STARTUP_STEP(1030) TText sErrorDestinationFileAlreadyExists("TFileDatabase", "sErrorDestinationFileAlreadyExists");
}
namespace NTexts::NFileSystem {
ZRV_STARTUP_STEP(1030) TText sErrorCantCreateDirectory("NFileSystem", "sErrorCantCreateDirectory");
ZRV_STARTUP_STEP(1030) TText sErrorCantRenameDirectory("NFileSystem", "sErrorCantRenameDirectory");
ZRV_STARTUP_STEP(1030) TText sErrorCantMoveDirectory("NFileSystem", "sErrorCantMoveDirectory");
ZRV_STARTUP_STEP(1030) TText sErrorDirectoryNotFound("NFileSystem", "sErrorDirectoryNotFound");
ZRV_STARTUP_STEP(1030) TText sErrorCantDeleteFile("NFileSystem", "sErrorCantDeleteFile");
ZRV_STARTUP_STEP(1030) TText sErrorFileNotFound("NFileSystem", "sErrorFileNotFound");
ZRV_STARTUP_STEP(1030) TText sErrorCantReadFolderFlags("NFileSystem", "sErrorCantReadFolderFlags");
ZRV_STARTUP_STEP(1030) TText sErrorDiskFull("NFileSystem", "sErrorDiskFull");
ZRV_STARTUP_STEP(1030) TText sErrorCantCopyFile("NFileSystem", "sErrorCantCopyFile");
ZRV_STARTUP_STEP(1030) TText sErrorCantMoveFile("NFileSystem", "sErrorCantMoveFile");
// The key repeats the spelling of the variable letter for letter. It is a run-time string:
// renaming the variable alone leaves the key as it was, while editing the key changes the identity
// under which the text is registered.
ZRV_STARTUP_STEP(1030) TText sErrorCantRemoveReadOnlyAtrribute("NFileSystem", "sErrorCantRemoveReadOnlyAtrribute");
// The one text of this group with its wording in place. The constant it points to is finished at
// compile time, so no initialiser has to run before this row.
ZRV_STARTUP_STEP(1030)
TText sErrorPossiblePermissonProblem("NFileSystem", "sErrorPossiblePermissonProblem", kPossiblePermissionProblemText);
} // namespace NTexts::NFileSystem
namespace NTexts::AStringHelper {
// SFormatByteSize does not read these five texts. It appends its own literal units, so a change
// here leaves its results as they are.
ZRV_STARTUP_STEP(1030) TText sOsSizeBytes("AStringHelper", "sOsSizeBytes");
ZRV_STARTUP_STEP(1030) TText sOsSizeKiloBytes("AStringHelper", "sOsSizeKiloBytes");
ZRV_STARTUP_STEP(1030) TText sOsSizeMegaBytes("AStringHelper", "sOsSizeMegaBytes");
ZRV_STARTUP_STEP(1030) TText sOsSizeGigaBytes("AStringHelper", "sOsSizeGigaBytes");
ZRV_STARTUP_STEP(1030) TText sOsSizeTeraBytes("AStringHelper", "sOsSizeTeraBytes");
} // namespace NTexts::AStringHelper
namespace NTexts::ALog {
// "$1" is a numbered placeholder in the form SFormat fills. The hyphen before it is part of the
// wording, so the argument is the bare option name: "foo" shows as -foo between the curly quotes
// that the two escapes stand for.
ZRV_STARTUP_STEP(1030)
TText sErrorUnknownOption(
    "ALog", "sErrorUnknownOption",
    u"The options file [Options.txt] contains an unknown option \u2018-$1\u2019 which will be ignored.");
// The wording tells the user that the last instance wins, so a change in how repeated options are
// resolved has to be matched here.
ZRV_STARTUP_STEP(1030)
TText sErrorDuplicateOption("ALog", "sErrorDuplicateOption",
                            u"The options file [Options.txt] contains an option \u2018-$1\u2019 more than once. Only "
                            u"the last instance will have any effect.");
} // namespace NTexts::ALog
namespace NTexts::AResourceManager {
ZRV_STARTUP_STEP(1030)
TText sErrorResourcePathCannotEndWithSlash("AResourceManager", "sErrorResourcePathCannotEndWithSlash");
ZRV_STARTUP_STEP(1030) TText sErrorMissingResource("AResourceManager", "sErrorMissingResource");
} // namespace NTexts::AResourceManager
namespace NTexts::AFileBasedResourceManager {
ZRV_STARTUP_STEP(1030)
TText sErrorCannotOpenResourceDirectoryForReading("AFileBasedResourceManager",
                                                  "sErrorCannotOpenResourceDirectoryForReading");
} // namespace NTexts::AFileBasedResourceManager
namespace NTexts::NDatabaseTexts {
// These four carry a class and a key, unlike the two database messages near the end of the file,
// which are built from their wording alone.
ZRV_STARTUP_STEP(1030) TText sErrorCantCreateIndex("NDatabaseTexts", "sErrorCantCreateIndex");
ZRV_STARTUP_STEP(1030) TText sErrorDatabaseError("NDatabaseTexts", "sErrorDatabaseError");
ZRV_STARTUP_STEP(1030) TText sErrorCorruptedDatabaseInfo("NDatabaseTexts", "sErrorCorruptedDatabaseInfo");
ZRV_STARTUP_STEP(1030) TText sErrorDatabaseCorrupt("NDatabaseTexts", "sErrorDatabaseCorrupt");
} // namespace NTexts::NDatabaseTexts
namespace NTexts::TUri {
ZRV_STARTUP_STEP(1030) TText sErrorInvalidURIEmptyScheme("TUri", "sErrorInvalidURIEmptyScheme");
ZRV_STARTUP_STEP(1030) TText sErrorInvalidURIBrokenEncoding("TUri", "sErrorInvalidURIBrokenEncoding");
ZRV_STARTUP_STEP(1030) TText sErrorCantAscendAboveRoot("TUri", "sErrorCantAscendAboveRoot");
ZRV_STARTUP_STEP(1030) TText sErrorCantDescendIntoFile("TUri", "sErrorCantDescendIntoFile");
ZRV_STARTUP_STEP(1030) TText sErrorCantDescendByAbsoluteSubPath("TUri", "sErrorCantDescendByAbsoluteSubPath");
ZRV_STARTUP_STEP(1030) TText sErrorCantHandleZeroInUri("TUri", "sErrorCantHandleZeroInUri");
ZRV_STARTUP_STEP(1030) TText sErrorNotAFileURI("TUri", "sErrorNotAFileURI");
} // namespace NTexts::TUri
namespace NTexts::TDate {
// The third argument gives the wording in the code itself; the rows with two arguments name only
// class and key.
ZRV_STARTUP_STEP(1030) TText sOsToday("TDate", "sOsToday", u"Today");
ZRV_STARTUP_STEP(1030) TText sOsYesterday("TDate", "sOsYesterday", u"Yesterday");
// Formatted with the argument "31/31" this reads "Invalid date format: 31/31". Without an argument
// SFormat leaves "$1" visible in the message.
ZRV_STARTUP_STEP(1030) TText sErrorInvalidDateFormat("TDate", "sErrorInvalidDateFormat", u"Invalid date format: $1");
} // namespace NTexts::TDate
namespace NTexts::TClassId {
ZRV_STARTUP_STEP(1030) TText sErrorSyntax("TClassId", "sErrorSyntax");
}
namespace NTexts::TMod {
// The Mac rows and the Pc rows below are both built on every platform, with no conditional
// compilation around them. That keeps the sequence the same everywhere: the Mac rows take 55 to 67
// and the Pc rows 68 to 77, and leaving out one set would shift all that follows.
ZRV_STARTUP_STEP(1030) TText sInfoTextShiftMac("TMod", "sInfoTextShiftMac");
ZRV_STARTUP_STEP(1030) TText sInfoTextOptionMac("TMod", "sInfoTextOptionMac");
ZRV_STARTUP_STEP(1030) TText sInfoTextCommandMac("TMod", "sInfoTextCommandMac");
ZRV_STARTUP_STEP(1030) TText sInfoTextSelectionMac("TMod", "sInfoTextSelectionMac");
ZRV_STARTUP_STEP(1030) TText sInfoTextViewPanMac("TMod", "sInfoTextViewPanMac");
ZRV_STARTUP_STEP(1030) TText sInfoTextCopyMac("TMod", "sInfoTextCopyMac");
ZRV_STARTUP_STEP(1030) TText sInfoTextSpecialMac("TMod", "sInfoTextSpecialMac");
ZRV_STARTUP_STEP(1030) TText sInfoTextTimeSelectionMac("TMod", "sInfoTextTimeSelectionMac");
ZRV_STARTUP_STEP(1030) TText sInfoTextSlideClipContentMac("TMod", "sInfoTextSlideClipContentMac");
ZRV_STARTUP_STEP(1030) TText sInfoTextContextMenuMac("TMod", "sInfoTextContextMenuMac");
ZRV_STARTUP_STEP(1030) TText sAxCommandSymbolMac("TMod", "sAxCommandSymbolMac");
ZRV_STARTUP_STEP(1030) TText sAxOptionSymbolMac("TMod", "sAxOptionSymbolMac");
ZRV_STARTUP_STEP(1030) TText sAxShiftSymbolMac("TMod", "sAxShiftSymbolMac");
// There are ten rows here against thirteen for the Mac, because the three sAx symbol texts have no
// Pc counterpart.
ZRV_STARTUP_STEP(1030) TText sInfoTextShiftPc("TMod", "sInfoTextShiftPc");
ZRV_STARTUP_STEP(1030) TText sInfoTextOptionPc("TMod", "sInfoTextOptionPc");
ZRV_STARTUP_STEP(1030) TText sInfoTextCommandPc("TMod", "sInfoTextCommandPc");
ZRV_STARTUP_STEP(1030) TText sInfoTextSelectionPc("TMod", "sInfoTextSelectionPc");
ZRV_STARTUP_STEP(1030) TText sInfoTextViewPanPc("TMod", "sInfoTextViewPanPc");
ZRV_STARTUP_STEP(1030) TText sInfoTextCopyPc("TMod", "sInfoTextCopyPc");
ZRV_STARTUP_STEP(1030) TText sInfoTextSpecialPc("TMod", "sInfoTextSpecialPc");
ZRV_STARTUP_STEP(1030) TText sInfoTextTimeSelectionPc("TMod", "sInfoTextTimeSelectionPc");
ZRV_STARTUP_STEP(1030) TText sInfoTextSlideClipContentPc("TMod", "sInfoTextSlideClipContentPc");
ZRV_STARTUP_STEP(1030) TText sInfoTextContextMenuPc("TMod", "sInfoTextContextMenuPc");
} // namespace NTexts::TMod
namespace NTexts::AFile {
// The second block of AFile, at places 78 to 80. Joining it to the first block would put these
// three at 11 to 13 and push back everything from AResourceFile to TMod.
ZRV_STARTUP_STEP(1030) TText sErrorCompression("AFile", "sErrorCompression");
ZRV_STARTUP_STEP(1030) TText sErrorCheckSum("AFile", "sErrorCheckSum");
ZRV_STARTUP_STEP(1030) TText sErrorFileTooLarge("AFile", "sErrorFileTooLarge");
} // namespace NTexts::AFile
namespace NTexts::AMemoryBase {
// AFile has a text with the same key. The namespace separates the two in C++, and the class string
// separates them as registered texts.
ZRV_STARTUP_STEP(1030) TText sErrorRead("AMemoryBase", "sErrorRead");
}
namespace NTexts::ACompound {
ZRV_STARTUP_STEP(1030) TText sErrorDocumentCorruptWhileReading("ACompound", "sErrorDocumentCorruptWhileReading");
ZRV_STARTUP_STEP(1030) TText sErrorDocumentIsFromNewerVersion("ACompound", "sErrorDocumentIsFromNewerVersion");
ZRV_STARTUP_STEP(1030) TText sErrorClassesMissingFromSchema("ACompound", "sErrorClassesMissingFromSchema");
} // namespace NTexts::ACompound
namespace NTexts::TXmlCompoundParser {
ZRV_STARTUP_STEP(1030)
TText sErrorDocumentIsFromSpecificNewerVersion("TXmlCompoundParser", "sErrorDocumentIsFromSpecificNewerVersion");
} // namespace NTexts::TXmlCompoundParser
namespace NTexts::AStream {
ZRV_STARTUP_STEP(1030) TText sErrorStreamSyntax("AStream", "sErrorStreamSyntax");
}
namespace NTexts::ACommonTexts {
// Four button texts with their wording in place; the rest of this group passes class and key only.
ZRV_STARTUP_STEP(1030) TText sControlYes("ACommonTexts", "sControlYes", u"Yes");
ZRV_STARTUP_STEP(1030) TText sControlOk("ACommonTexts", "sControlOk", u"OK");
ZRV_STARTUP_STEP(1030) TText sControlNo("ACommonTexts", "sControlNo", u"No");
ZRV_STARTUP_STEP(1030) TText sControlCancel("ACommonTexts", "sControlCancel", u"Cancel");
ZRV_STARTUP_STEP(1030) TText sControlLearnMore("ACommonTexts", "sControlLearnMore");
ZRV_STARTUP_STEP(1030) TText sControlAll("ACommonTexts", "sControlAll");
ZRV_STARTUP_STEP(1030) TText sControlOne("ACommonTexts", "sControlOne");
ZRV_STARTUP_STEP(1030) TText sControlNone("ACommonTexts", "sControlNone");
ZRV_STARTUP_STEP(1030) TText sControlOn("ACommonTexts", "sControlOn");
ZRV_STARTUP_STEP(1030) TText sControlOff("ACommonTexts", "sControlOff");
ZRV_STARTUP_STEP(1030) TText sControlLoad("ACommonTexts", "sControlLoad");
ZRV_STARTUP_STEP(1030) TText sControlSave("ACommonTexts", "sControlSave");
ZRV_STARTUP_STEP(1030) TText sControlDontSave("ACommonTexts", "sControlDontSave");
ZRV_STARTUP_STEP(1030) TText sControlDelete("ACommonTexts", "sControlDelete");
ZRV_STARTUP_STEP(1030) TText sControlBrowse("ACommonTexts", "sControlBrowse");
ZRV_STARTUP_STEP(1030) TText sControlShowPrefs("ACommonTexts", "sControlShowPrefs");
ZRV_STARTUP_STEP(1030) TText sControlOpen("ACommonTexts", "sControlOpen");
ZRV_STARTUP_STEP(1030) TText sControlClose("ACommonTexts", "sControlClose");
// The variants for different file managers are all defined unconditionally too, so the places
// after them do not depend on the platform.
ZRV_STARTUP_STEP(1030) TText sMenuRevealInFinder("ACommonTexts", "sMenuRevealInFinder");
ZRV_STARTUP_STEP(1030) TText sMenuShowInExplorer("ACommonTexts", "sMenuShowInExplorer");
ZRV_STARTUP_STEP(1030) TText sMenuShowInFolder("ACommonTexts", "sMenuShowInFolder");
ZRV_STARTUP_STEP(1030) TText sMenuCloudSignOut("ACommonTexts", "sMenuCloudSignOut");
ZRV_STARTUP_STEP(1030) TText sMenuCloudSignOutWithEmail("ACommonTexts", "sMenuCloudSignOutWithEmail");
ZRV_STARTUP_STEP(1030) TText sMenuRemoteContentUnpair("ACommonTexts", "sMenuRemoteContentUnpair");
ZRV_STARTUP_STEP(1030) TText sMenuShowInBrowser("ACommonTexts", "sMenuShowInBrowser");
ZRV_STARTUP_STEP(1030) TText sErrorTAEDescErrorCode("ACommonTexts", "sErrorTAEDescErrorCode");
ZRV_STARTUP_STEP(1030) TText sErrorTAEDescErrorMsg("ACommonTexts", "sErrorTAEDescErrorMsg");
ZRV_STARTUP_STEP(1030) TText sInfoTextUnsavedChanges("ACommonTexts", "sInfoTextUnsavedChanges");
// A separate entry from sErrorCantCreateDirectory in NFileSystem, with its own class and key;
// editing one leaves the other alone.
ZRV_STARTUP_STEP(1030)
TText sErrorCantCreateDirectoryWithErrCode("ACommonTexts", "sErrorCantCreateDirectoryWithErrCode");
ZRV_STARTUP_STEP(1030)
TText sErrorCantCreateDirectoryExistingFile("ACommonTexts", "sErrorCantCreateDirectoryExistingFile");
ZRV_STARTUP_STEP(1030) TText sErrorInstallationIncomplete("ACommonTexts", "sErrorInstallationIncomplete");
// Last of the keyed texts, number 118 by the same count. A new text can follow it without moving
// an earlier one, reopening the namespace of its class if need be, and has to stay above the step
// record at the end.
ZRV_STARTUP_STEP(1030) TText sManeuverTextCutClip("ACommonTexts", "sManeuverTextCutClip");
} // namespace NTexts::ACommonTexts

// A const at namespace scope has internal linkage by default. The extern declarations in the
// included header give these three external linkage, which other source files need in order to
// link to them.
ZRV_STARTUP_STEP(1030) const TText SNoDatabaseFileText("No Database file found");
ZRV_STARTUP_STEP(1030) const TText SDatabaseNotUsableText("Database is not usable");
// The two null pointers stand in the places of class and key, so this object has neither.
ZRV_STARTUP_STEP(1030) const TText SEmptyText(TString(), nullptr, nullptr);

namespace {
// Last of the rank in this file: the texts above are all built when it records the step.
ZRV_STARTUP_STEP(1030) const TStartupStepRecord gRegisteredTexts(TStartupStep::kRegisteredTexts);
} // namespace
