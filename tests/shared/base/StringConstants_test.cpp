/*
 * Pins the shared string constants to their exact characters, since blanks, quotes and escapes in
 * them are easy to change by accident. One table covers most constants through pointers and a
 * single loop; a second test checks lengths, a single character and the fatal error message.
 */
#include "shared/base/StringConstants.h"

#include <gtest/gtest.h>

TEST(StringConstants, HoldTheirTexts) {
    struct Case {
        // A pointer, so that the loop reads the shared constant itself and not a copy made for the
        // table.
        const TString *constant;
        const char16_t *expected;
    };
    // Equal texts are listed separately on purpose of the check: kResourceSeparator,
    // kResourcePathSeparator and kSlash are all "/", and each must hold on its own. Many XML
    // pieces are halves that fit together: kXmlDeclarationStart, kXmlVersion10 and
    // kXmlDeclarationEnd give <?xml version='1.0' encoding='utf-8'?>, so a lost quote in one
    // breaks the whole. kXmlDoubleHyphen writes its second hyphen as a character reference,
    // because two hyphens in a row may not stand inside an XML comment.
    const Case cases[] = {
        {&kCreatorKey, u"Creator"},
        {&kDot, u"."},
        {&kPcEnvInit, u"PcEnvInit"},
        {&kResourceSeparator, u"/"},
        {&kResourceRoot, u""},
        {&kResourcePathSeparator, u"/"},
        {&kKeywordPathSeparator, u"|"},
        {&kBreadcrumbMark, u"\u203A"},
        {&kBreadcrumbSeparator, u" \u203A "},
        {&kKeywordScheme, u"keyword:"},
        {&kIntrinsicScheme, u"intrinsic:"},
        {&kUriAuthorityPrefix, u"//"},
        {&kFileScheme, u"file"},
        {&kSlash, u"/"},
        {&kBackslash, u"\\"},
        {&kHttpScheme, u"http"},
        {&kHttpsScheme, u"https"},
        {&kProjectInfoFolderName, u"Zorvant Project Info"},
        {&kFolderInfoFolderName, u"Zorvant Folder Info"},
        {&kLegacyPackDataName, u"Legacy Pack Data"},
        {&kPreviewsFolderName, u"Previews"},
        {&kPropertiesFileName, u"Properties.cfg"},
        {&kPresetInfoFolderName, u".ZorvantPresetInfo"},
        {&kMetadataFileName, u"Metadata.cfg"},
        {&kVirtualFoldersFileName, u"VirtualFolders.cfg"},
        {&kGuidesFolderName, u"Guides"},
        {&kDefaultsFolderName, u"Defaults"},
        {&kBackupFolderName, u"Backup"},
        {&kTemplatesFolderName, u"Templates"},
        {&kDefaultAppcFileName, u"Default.appc"},
        {&kUserNameMacro, u"%%USERNAME%%"},
        {&kBuiltinMacro, u"%%BUILTIN%%"},
        {&kCpidPrefix, u"CPID:"},
        {&kLridPrefix, u"LRID:"},
        {&kDevicePrefix, u"Device:"},
        {&kTextDummyPrefix, u"TextDummy: "},
        {&kTextTrue, u"true"},
        {&kTextFalse, u"false"},
        {&kTextOpenBrace, u"{"},
        {&kTextCloseBrace, u"}"},
        {&kTextEquals, u"="},
        {&kTextBlank, u" "},
        {&kTextEscapedQuote, u"\\\""},
        {&kTextQuote, u"\""},
        {&kTextBackslash, u"\\"},
        {&kTextEscapedBackslash, u"\\\\"},
        {&kTextSemicolon, u";"},
        {&kTextOpenBraceBlank, u"{ "},
        {&kTextBlankCloseBrace, u" }"},
        {&kTextBlankEquals, u" ="},
        {&kTextIndent, u"  "},
        {&kXmlApostrophe, u"'"},
        {&kXmlApostropheBlankApostrophe, u"' '"},
        {&kXmlCdataEnd, u"]]>"},
        {&kXmlCdataStart, u"<![CDATA["},
        {&kXmlCommentEnd, u"-->"},
        {&kXmlCommentStart, u"<!--"},
        {&kXmlDoctype, u"<!DOCTYPE "},
        {&kXmlPublic, u" PUBLIC '"},
        {&kXmlSystem, u" SYSTEM '"},
        {&kXmlSubsetStart, u" ["},
        {&kXmlSubsetEnd, u"]"},
        {&kXmlEndTagStart, u"</"},
        {&kXmlAmp, u"&amp;"},
        {&kXmlApos, u"&apos;"},
        {&kXmlDoubleHyphen, u"-&#45;"},
        {&kXmlLt, u"&lt;"},
        {&kXmlLtBang, u"&lt;!"},
        {&kXmlCdataEndEscaped, u"]]&gt;"},
        {&kXmlPiEndEscaped, u"?&gt;"},
        {&kXmlSemicolon, u";"},
        {&kXmlAmpersand, u"&"},
        {&kXmlAttributeStart, u"='"},
        {&kXmlEmptyTagEnd, u"/>"},
        {&kXmlPiEnd, u"?>"},
        {&kXmlPiStart, u"<?"},
        {&kXmlBlank, u" "},
        {&kXmlLessThan, u"<"},
        {&kXmlGreaterThan, u">"},
        {&kXmlDeclarationStart, u"<?xml version='"},
        {&kXmlDeclarationEnd, u"' encoding='utf-8'?>"},
        {&kXmlVersion10, u"1.0"},
        {&kXmlVersion11, u"1.1"},
    };
    // The expected text serves as the label of a failure; where two constants share a text, the
    // label alone does not tell them apart.
    for (const Case &c : cases)
        EXPECT_EQ(*c.constant, TString(c.expected)) << TString(c.expected).ToStdString();
}

TEST(StringConstants, FoundationConstants) {
    EXPECT_EQ(SWhitespaceLength, 4);
    // The literals are joined into one text; its line breaks are only those written as \n, not the
    // ends of the source lines.
    EXPECT_EQ(SFatalErrorText.ToStdString(),
              "A serious program error has occurred.\nOxil will shut down after this message box is closed.\n\nPlease "
              "restart Oxil and follow the instructions in the\n'Report a Crash' guide that will appear in Oxil's help "
              "window.");
    // Lengths count characters after the C++ escapes are resolved: "\\" in the source is one
    // backslash, and "\\\\" is two.
    EXPECT_EQ(kBackslash.Length(), 1);
    EXPECT_EQ(kTextEscapedBackslash.Length(), 2);
    // Index 1 is the mark itself, between the blank at 0 and the blank at 2.
    EXPECT_EQ(kBreadcrumbSeparator.At(1), char16_t(0x203A));
    EXPECT_EQ(kDotName, ".");
    EXPECT_EQ(kDotDotName, "..");
}
