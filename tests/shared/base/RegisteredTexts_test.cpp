/*
 * Guards the registry of user-visible texts: which objects it holds, in what order, under which
 * ids and with which default wording. A table of expected rows is laid over the registry from the
 * position where its first text is found, and the two are compared step by step. Further tests
 * look texts up by id, compare a selection of default wordings, and cover the few texts that are
 * no part of the table. Since the order matters, a new text needs its row at the place where it is
 * registered.
 */
#include "shared/base/RegisteredTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Ties a class name and key to the one object that must carry them. The strings are written out
// separately from the object expression, so a text registered under a wrong name is caught even if
// the object itself is right.
struct Row {
    // Classes do not form single blocks: AFile fills rows 2 to 9 and comes back in rows 77 to 79.
    // Sorting or grouping the rows by class would therefore break the order.
    const char *className;
    // Unique only together with the class name: sErrorRead occurs under both AFile and
    // AMemoryBase.
    const char *key;
    // Points to the registered object itself and does not own it. The registry is compared by this
    // address, not by wording.
    const TText *text;
};

// The registration order; languages are assigned in this order, so it must not change.
const Row kRows[] = {
    {"TException", "sErrorNotEnoughMemory", &NTexts::TException::sErrorNotEnoughMemory},
    {"TAppEnvTexts", "sErrorAppEnvDirInaccessible", &NTexts::TAppEnvTexts::sErrorAppEnvDirInaccessible},
    {"AFile", "sErrorCantOpen", &NTexts::AFile::sErrorCantOpen},
    {"AFile", "sErrorFileIsReadOnly", &NTexts::AFile::sErrorFileIsReadOnly},
    {"AFile", "sErrorClose", &NTexts::AFile::sErrorClose},
    {"AFile", "sErrorRead", &NTexts::AFile::sErrorRead},
    {"AFile", "sErrorEOF", &NTexts::AFile::sErrorEOF},
    {"AFile", "sErrorWrite", &NTexts::AFile::sErrorWrite},
    {"AFile", "sErrorSeek", &NTexts::AFile::sErrorSeek},
    {"AFile", "sErrorFilePathTooLong", &NTexts::AFile::sErrorFilePathTooLong},
    {"AResourceFile", "sErrorNoResourceFilesOnThisPlatform",
     &NTexts::AResourceFile::sErrorNoResourceFilesOnThisPlatform},
    {"AResourceFile", "sErrorFileHasNoResourceFork", &NTexts::AResourceFile::sErrorFileHasNoResourceFork},
    {"AAppLauncher", "sErrorCantLaunchApp", &NTexts::AAppLauncher::sErrorCantLaunchApp},
    {"AAppLauncher", "sErrorCantOpenUrl", &NTexts::AAppLauncher::sErrorCantOpenUrl},
    {"AAppLauncher", "sErrorCantOpenDoc", &NTexts::AAppLauncher::sErrorCantOpenDoc},
    {"AAppLauncher", "sErrorCantRevealInShell", &NTexts::AAppLauncher::sErrorCantRevealInShell},
    {"TFileDatabase", "sErrorDestinationFileAlreadyExists", &NTexts::TFileDatabase::sErrorDestinationFileAlreadyExists},
    {"NFileSystem", "sErrorCantCreateDirectory", &NTexts::NFileSystem::sErrorCantCreateDirectory},
    {"NFileSystem", "sErrorCantRenameDirectory", &NTexts::NFileSystem::sErrorCantRenameDirectory},
    {"NFileSystem", "sErrorCantMoveDirectory", &NTexts::NFileSystem::sErrorCantMoveDirectory},
    {"NFileSystem", "sErrorDirectoryNotFound", &NTexts::NFileSystem::sErrorDirectoryNotFound},
    {"NFileSystem", "sErrorCantDeleteFile", &NTexts::NFileSystem::sErrorCantDeleteFile},
    {"NFileSystem", "sErrorFileNotFound", &NTexts::NFileSystem::sErrorFileNotFound},
    {"NFileSystem", "sErrorCantReadFolderFlags", &NTexts::NFileSystem::sErrorCantReadFolderFlags},
    {"NFileSystem", "sErrorDiskFull", &NTexts::NFileSystem::sErrorDiskFull},
    {"NFileSystem", "sErrorCantCopyFile", &NTexts::NFileSystem::sErrorCantCopyFile},
    {"NFileSystem", "sErrorCantMoveFile", &NTexts::NFileSystem::sErrorCantMoveFile},
    {"NFileSystem", "sErrorCantRemoveReadOnlyAtrribute", &NTexts::NFileSystem::sErrorCantRemoveReadOnlyAtrribute},
    {"NFileSystem", "sErrorPossiblePermissonProblem", &NTexts::NFileSystem::sErrorPossiblePermissonProblem},
    {"AStringHelper", "sOsSizeBytes", &NTexts::AStringHelper::sOsSizeBytes},
    {"AStringHelper", "sOsSizeKiloBytes", &NTexts::AStringHelper::sOsSizeKiloBytes},
    {"AStringHelper", "sOsSizeMegaBytes", &NTexts::AStringHelper::sOsSizeMegaBytes},
    {"AStringHelper", "sOsSizeGigaBytes", &NTexts::AStringHelper::sOsSizeGigaBytes},
    {"AStringHelper", "sOsSizeTeraBytes", &NTexts::AStringHelper::sOsSizeTeraBytes},
    {"ALog", "sErrorUnknownOption", &NTexts::ALog::sErrorUnknownOption},
    {"ALog", "sErrorDuplicateOption", &NTexts::ALog::sErrorDuplicateOption},
    {"AResourceManager", "sErrorResourcePathCannotEndWithSlash",
     &NTexts::AResourceManager::sErrorResourcePathCannotEndWithSlash},
    {"AResourceManager", "sErrorMissingResource", &NTexts::AResourceManager::sErrorMissingResource},
    {"AFileBasedResourceManager", "sErrorCannotOpenResourceDirectoryForReading",
     &NTexts::AFileBasedResourceManager::sErrorCannotOpenResourceDirectoryForReading},
    {"NDatabaseTexts", "sErrorCantCreateIndex", &NTexts::NDatabaseTexts::sErrorCantCreateIndex},
    {"NDatabaseTexts", "sErrorDatabaseError", &NTexts::NDatabaseTexts::sErrorDatabaseError},
    {"NDatabaseTexts", "sErrorCorruptedDatabaseInfo", &NTexts::NDatabaseTexts::sErrorCorruptedDatabaseInfo},
    {"NDatabaseTexts", "sErrorDatabaseCorrupt", &NTexts::NDatabaseTexts::sErrorDatabaseCorrupt},
    {"TUri", "sErrorInvalidURIEmptyScheme", &NTexts::TUri::sErrorInvalidURIEmptyScheme},
    {"TUri", "sErrorInvalidURIBrokenEncoding", &NTexts::TUri::sErrorInvalidURIBrokenEncoding},
    {"TUri", "sErrorCantAscendAboveRoot", &NTexts::TUri::sErrorCantAscendAboveRoot},
    {"TUri", "sErrorCantDescendIntoFile", &NTexts::TUri::sErrorCantDescendIntoFile},
    {"TUri", "sErrorCantDescendByAbsoluteSubPath", &NTexts::TUri::sErrorCantDescendByAbsoluteSubPath},
    {"TUri", "sErrorCantHandleZeroInUri", &NTexts::TUri::sErrorCantHandleZeroInUri},
    {"TUri", "sErrorNotAFileURI", &NTexts::TUri::sErrorNotAFileURI},
    {"TDate", "sOsToday", &NTexts::TDate::sOsToday},
    {"TDate", "sOsYesterday", &NTexts::TDate::sOsYesterday},
    {"TDate", "sErrorInvalidDateFormat", &NTexts::TDate::sErrorInvalidDateFormat},
    {"TClassId", "sErrorSyntax", &NTexts::TClassId::sErrorSyntax},
    {"TMod", "sInfoTextShiftMac", &NTexts::TMod::sInfoTextShiftMac},
    {"TMod", "sInfoTextOptionMac", &NTexts::TMod::sInfoTextOptionMac},
    {"TMod", "sInfoTextCommandMac", &NTexts::TMod::sInfoTextCommandMac},
    {"TMod", "sInfoTextSelectionMac", &NTexts::TMod::sInfoTextSelectionMac},
    {"TMod", "sInfoTextViewPanMac", &NTexts::TMod::sInfoTextViewPanMac},
    {"TMod", "sInfoTextCopyMac", &NTexts::TMod::sInfoTextCopyMac},
    {"TMod", "sInfoTextSpecialMac", &NTexts::TMod::sInfoTextSpecialMac},
    {"TMod", "sInfoTextTimeSelectionMac", &NTexts::TMod::sInfoTextTimeSelectionMac},
    {"TMod", "sInfoTextSlideClipContentMac", &NTexts::TMod::sInfoTextSlideClipContentMac},
    {"TMod", "sInfoTextContextMenuMac", &NTexts::TMod::sInfoTextContextMenuMac},
    {"TMod", "sAxCommandSymbolMac", &NTexts::TMod::sAxCommandSymbolMac},
    {"TMod", "sAxOptionSymbolMac", &NTexts::TMod::sAxOptionSymbolMac},
    {"TMod", "sAxShiftSymbolMac", &NTexts::TMod::sAxShiftSymbolMac},
    {"TMod", "sInfoTextShiftPc", &NTexts::TMod::sInfoTextShiftPc},
    {"TMod", "sInfoTextOptionPc", &NTexts::TMod::sInfoTextOptionPc},
    {"TMod", "sInfoTextCommandPc", &NTexts::TMod::sInfoTextCommandPc},
    {"TMod", "sInfoTextSelectionPc", &NTexts::TMod::sInfoTextSelectionPc},
    {"TMod", "sInfoTextViewPanPc", &NTexts::TMod::sInfoTextViewPanPc},
    {"TMod", "sInfoTextCopyPc", &NTexts::TMod::sInfoTextCopyPc},
    {"TMod", "sInfoTextSpecialPc", &NTexts::TMod::sInfoTextSpecialPc},
    {"TMod", "sInfoTextTimeSelectionPc", &NTexts::TMod::sInfoTextTimeSelectionPc},
    {"TMod", "sInfoTextSlideClipContentPc", &NTexts::TMod::sInfoTextSlideClipContentPc},
    {"TMod", "sInfoTextContextMenuPc", &NTexts::TMod::sInfoTextContextMenuPc},
    {"AFile", "sErrorCompression", &NTexts::AFile::sErrorCompression},
    {"AFile", "sErrorCheckSum", &NTexts::AFile::sErrorCheckSum},
    {"AFile", "sErrorFileTooLarge", &NTexts::AFile::sErrorFileTooLarge},
    {"AMemoryBase", "sErrorRead", &NTexts::AMemoryBase::sErrorRead},
    {"ACompound", "sErrorDocumentCorruptWhileReading", &NTexts::ACompound::sErrorDocumentCorruptWhileReading},
    {"ACompound", "sErrorDocumentIsFromNewerVersion", &NTexts::ACompound::sErrorDocumentIsFromNewerVersion},
    {"ACompound", "sErrorClassesMissingFromSchema", &NTexts::ACompound::sErrorClassesMissingFromSchema},
    {"TXmlCompoundParser", "sErrorDocumentIsFromSpecificNewerVersion",
     &NTexts::TXmlCompoundParser::sErrorDocumentIsFromSpecificNewerVersion},
    {"AStream", "sErrorStreamSyntax", &NTexts::AStream::sErrorStreamSyntax},
    {"ACommonTexts", "sControlYes", &NTexts::ACommonTexts::sControlYes},
    {"ACommonTexts", "sControlOk", &NTexts::ACommonTexts::sControlOk},
    {"ACommonTexts", "sControlNo", &NTexts::ACommonTexts::sControlNo},
    {"ACommonTexts", "sControlCancel", &NTexts::ACommonTexts::sControlCancel},
    {"ACommonTexts", "sControlLearnMore", &NTexts::ACommonTexts::sControlLearnMore},
    {"ACommonTexts", "sControlAll", &NTexts::ACommonTexts::sControlAll},
    {"ACommonTexts", "sControlOne", &NTexts::ACommonTexts::sControlOne},
    {"ACommonTexts", "sControlNone", &NTexts::ACommonTexts::sControlNone},
    {"ACommonTexts", "sControlOn", &NTexts::ACommonTexts::sControlOn},
    {"ACommonTexts", "sControlOff", &NTexts::ACommonTexts::sControlOff},
    {"ACommonTexts", "sControlLoad", &NTexts::ACommonTexts::sControlLoad},
    {"ACommonTexts", "sControlSave", &NTexts::ACommonTexts::sControlSave},
    {"ACommonTexts", "sControlDontSave", &NTexts::ACommonTexts::sControlDontSave},
    {"ACommonTexts", "sControlDelete", &NTexts::ACommonTexts::sControlDelete},
    {"ACommonTexts", "sControlBrowse", &NTexts::ACommonTexts::sControlBrowse},
    {"ACommonTexts", "sControlShowPrefs", &NTexts::ACommonTexts::sControlShowPrefs},
    {"ACommonTexts", "sControlOpen", &NTexts::ACommonTexts::sControlOpen},
    {"ACommonTexts", "sControlClose", &NTexts::ACommonTexts::sControlClose},
    {"ACommonTexts", "sMenuRevealInFinder", &NTexts::ACommonTexts::sMenuRevealInFinder},
    {"ACommonTexts", "sMenuShowInExplorer", &NTexts::ACommonTexts::sMenuShowInExplorer},
    {"ACommonTexts", "sMenuShowInFolder", &NTexts::ACommonTexts::sMenuShowInFolder},
    {"ACommonTexts", "sMenuCloudSignOut", &NTexts::ACommonTexts::sMenuCloudSignOut},
    {"ACommonTexts", "sMenuCloudSignOutWithEmail", &NTexts::ACommonTexts::sMenuCloudSignOutWithEmail},
    {"ACommonTexts", "sMenuRemoteContentUnpair", &NTexts::ACommonTexts::sMenuRemoteContentUnpair},
    {"ACommonTexts", "sMenuShowInBrowser", &NTexts::ACommonTexts::sMenuShowInBrowser},
    {"ACommonTexts", "sErrorTAEDescErrorCode", &NTexts::ACommonTexts::sErrorTAEDescErrorCode},
    {"ACommonTexts", "sErrorTAEDescErrorMsg", &NTexts::ACommonTexts::sErrorTAEDescErrorMsg},
    {"ACommonTexts", "sInfoTextUnsavedChanges", &NTexts::ACommonTexts::sInfoTextUnsavedChanges},
    {"ACommonTexts", "sErrorCantCreateDirectoryWithErrCode",
     &NTexts::ACommonTexts::sErrorCantCreateDirectoryWithErrCode},
    {"ACommonTexts", "sErrorCantCreateDirectoryExistingFile",
     &NTexts::ACommonTexts::sErrorCantCreateDirectoryExistingFile},
    {"ACommonTexts", "sErrorInstallationIncomplete", &NTexts::ACommonTexts::sErrorInstallationIncomplete},
    {"ACommonTexts", "sManeuverTextCutClip", &NTexts::ACommonTexts::sManeuverTextCutClip},
};

} // namespace

// Checks the registry as one unbroken run of rows. Entries before or after the run are allowed,
// but a text registered in the middle of it moves all later rows and fails.
TEST(RegisteredTexts, RegistryHoldsTheTextsInRegistrationOrder) {
    const std::vector<TText *> &registry = STextRegistry();
    // The run is located by the address of its first text, so the test does not depend on how many
    // texts were registered ahead of it.
    const auto first = std::find(registry.begin(), registry.end(), kRows[0].text);
    // This must stop the test: without the first text, the start computed next would be the end of
    // the registry, and no row could be compared with anything.
    ASSERT_NE(first, registry.end());
    // Row i is then expected at start + i; with a start of 5, for example, the last row, 117,
    // would be entry 122.
    const size_t start = static_cast<size_t>(first - registry.begin());
    // Also fatal, because the loop below indexes the registry without a check of its own. Only a
    // lower bound is asked for, so that further texts may follow the run.
    ASSERT_GE(registry.size(), start + std::size(kRows));
    // The count is fixed as well, because the loop only visits rows that exist: a row dropped from
    // the end of the table would otherwise go unnoticed. Adding a text means adding a row and
    // raising this number.
    EXPECT_EQ(std::size(kRows), 118u);
    // The checks inside do not stop at a mismatch. One text too many or too few in the registry
    // makes every row from there on fail, so the lowest reported index is the place to look.
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const TText *text = registry[start + i];
        // Comparing addresses proves that it is the very object the rest of the program names, not
        // another text with equal wording.
        EXPECT_EQ(text, kRows[i].text) << i;
        // The names are C strings, so their characters must be compared; EXPECT_EQ would only
        // compare the two pointers.
        EXPECT_STREQ(text->ClassName(), kRows[i].className) << i;
        EXPECT_STREQ(text->Key(), kRows[i].key) << i;
    }
}

// An id is the class name, two colons and the key. Looking up by id has to return the registered
// object itself, which the address comparisons check.
TEST(RegisteredTexts, TextIdsAreEnteredOnceAndDistinguishClasses) {
    // This and the next lookup share the key sErrorRead and differ only in the class, so a lookup
    // by key alone would return the same object for both and fail one of them.
    EXPECT_EQ(TText::Find(TString("AFile::sErrorRead")), &NTexts::AFile::sErrorRead);
    EXPECT_EQ(TText::Find(TString("AMemoryBase::sErrorRead")), &NTexts::AMemoryBase::sErrorRead);
    // The class ACommonTexts is registered last in the table, so this also reaches the far end of
    // the run.
    EXPECT_EQ(TText::Find(TString("ACommonTexts::sControlOk")), &NTexts::ACommonTexts::sControlOk);
}

// Compares what Text() returns when the test itself selects no language. It covers a selection of
// the registered texts, not all of them.
TEST(RegisteredTexts, DefaultTexts) {
    struct Case {
        // A reference, so that each case asks the registered object itself and not a copy of it.
        const TText &text;
        const char16_t *expected;
    };
    // Placeholders are expected unfilled: Text() returns the pattern with its $1, and putting in a
    // value is a separate step. Neighbouring literals, as in the last case, are joined into one
    // string by the compiler.
    const Case cases[] = {
        {NTexts::ACommonTexts::sControlYes, u"Yes"},
        {NTexts::ACommonTexts::sControlOk, u"OK"},
        {NTexts::ACommonTexts::sControlNo, u"No"},
        {NTexts::ACommonTexts::sControlCancel, u"Cancel"},
        {NTexts::ACommonTexts::sControlLearnMore, u""},
        {NTexts::TDate::sOsToday, u"Today"},
        {NTexts::TDate::sOsYesterday, u"Yesterday"},
        {NTexts::TDate::sErrorInvalidDateFormat, u"Invalid date format: $1"},
        {NTexts::AFile::sErrorCantOpen, u""},
        {NTexts::TException::sErrorNotEnoughMemory, u""},
        {NTexts::ALog::sErrorUnknownOption,
         u"The options file [Options.txt] contains an unknown option \u2018-$1\u2019 which will be ignored."},
        {NTexts::ALog::sErrorDuplicateOption, u"The options file [Options.txt] contains an option \u2018-$1\u2019 "
                                              u"more than once. Only the last instance will have any effect."},
    };
    // The key is printed to tell the cases apart on a failure, since the loop reports the same
    // source line for each of them.
    for (const Case &c : cases)
        EXPECT_EQ(c.text.Text(), TString(c.expected)) << c.text.Key();

    // This text is checked in parts: its beginning, one phrase from the middle and its final full
    // stop. The words between these parts can change without failing the test.
    const TString permission = NTexts::NFileSystem::sErrorPossiblePermissonProblem.Text();
    EXPECT_TRUE(permission.StartsWith("Oxil could not access the Application Support folder"));
    // Find returns -1 when nothing matches. Any other position will do, so the phrase may move
    // within the text.
    EXPECT_NE(permission.Find(u"instructions in the FAQ section at "), -1);
    EXPECT_TRUE(permission.EndsWith(u"."));
}

// These texts are not in the table above, and the test reaches them by variable and not by id.
TEST(RegisteredTexts, TextsWithoutIdentity) {
    EXPECT_EQ(SNoDatabaseFileText.Text(), TString("No Database file found"));
    EXPECT_EQ(SDatabaseNotUsableText.Text(), TString("Database is not usable"));
    // The key is a general one and not the name of the variable, whereas in the table each key
    // repeats the name of its member. It therefore does not tell which text this is.
    EXPECT_STREQ(SDatabaseNotUsableText.Key(), "OnTheFlyText");
    EXPECT_EQ(SEmptyText.Text(), TString());
    EXPECT_STREQ(SEmptyText.ClassName(), "");
}
