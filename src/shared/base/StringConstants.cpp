/*
 * Defines the fixed texts that other layers read by name: separators, schemes, folder and file
 * names, and the tokens from which document text and XML are put together. They are ordinary
 * globals without an initialisation priority, so a start-up step, which runs before every ordinary
 * initialiser, must not read them, and another file's global cannot count on them being built. No
 * constant here is made from another one, so their order within the file is free.
 */
#include "shared/base/StringConstants.h"

#include <string_view>

const std::int32_t SWhitespaceLength = static_cast<std::int32_t>(std::u16string_view(u" \n\r\t").size());

const TString SFatalErrorText("A serious program error has occurred.\nOxil will shut down after this message box is "
                              "closed.\n\nPlease restart Oxil and follow the instructions in the\n'Report a Crash' "
                              "guide that will appear in Oxil's help window.");

const TString kCreatorKey("Creator");
const TString kDot(".");
const TString kPcEnvInit("PcEnvInit");
const TString kResourceSeparator("/");
const TString kResourceRoot("");
const TString kResourcePathSeparator("/");
const TString kKeywordPathSeparator(u"|");
const TString kBreadcrumbMark(u"\u203A");
const TString kBreadcrumbSeparator(u" \u203A ");
// This scheme and the next carry their colon; kFileScheme, kHttpScheme and kHttpsScheme do not, so
// code that joins them must add it.
const TString kKeywordScheme(u"keyword:");
const TString kIntrinsicScheme(u"intrinsic:");
const TString kUriAuthorityPrefix("//");
const TString kFileScheme("file");
const TString kSlash("/");
const TString kBackslash("\\");
const TString kHttpScheme("http");
const TString kHttpsScheme("https");
const TString kProjectInfoFolderName("Zorvant Project Info");
const TString kFolderInfoFolderName("Zorvant Folder Info");
const TString kLegacyPackDataName("Legacy Pack Data");
const TString kPreviewsFolderName("Previews");
const TString kPropertiesFileName("Properties.cfg");
const TString kPresetInfoFolderName(".ZorvantPresetInfo");
const TString kMetadataFileName("Metadata.cfg");
const TString kVirtualFoldersFileName("VirtualFolders.cfg");
const TString kGuidesFolderName("Guides");
const TString kDefaultsFolderName("Defaults");
const TString kBackupFolderName("Backup");
const TString kTemplatesFolderName("Templates");
const TString kDefaultAppcFileName("Default.appc");
// Both percent signs at each end are part of the text; this is no printf format, in which %% would
// shrink to one.
const TString kUserNameMacro(u"%%USERNAME%%");
const TString kBuiltinMacro(u"%%BUILTIN%%");
const TString kCpidPrefix("CPID:");
const TString kLridPrefix("LRID:");
const TString kDevicePrefix("Device:");
const TString kTextDummyPrefix("TextDummy: ");

const TString kTextTrue("true");
const TString kTextFalse("false");
const TString kTextOpenBrace("{");
const TString kTextCloseBrace("}");
const TString kTextEquals("=");
const TString kTextBlank(" ");
const TString kTextEscapedQuote("\\\"");
const TString kTextQuote("\"");
const TString kTextBackslash("\\");
const TString kTextEscapedBackslash("\\\\");
const TString kTextSemicolon(";");
const TString kTextOpenBraceBlank("{ ");
const TString kTextBlankCloseBrace(" }");
const TString kTextBlankEquals(" =");
const TString kTextIndent("  ");

const TString kXmlApostrophe("'");
const TString kXmlApostropheBlankApostrophe("' '");
const TString kXmlCdataEnd("]]>");
const TString kXmlCdataStart("<![CDATA[");
const TString kXmlCommentEnd("-->");
const TString kXmlCommentStart("<!--");
const TString kXmlDoctype("<!DOCTYPE ");
const TString kXmlPublic(" PUBLIC '");
const TString kXmlSystem(" SYSTEM '");
const TString kXmlSubsetStart(" [");
const TString kXmlSubsetEnd("]");
const TString kXmlEndTagStart("</");
const TString kXmlAmp("&amp;");
const TString kXmlApos("&apos;");
// Stands for two hyphens, which XML forbids inside a comment; with the second one as a character
// reference, no two hyphens are adjacent.
const TString kXmlDoubleHyphen("-&#45;");
const TString kXmlLt("&lt;");
const TString kXmlLtBang("&lt;!");
const TString kXmlCdataEndEscaped("]]&gt;");
const TString kXmlPiEndEscaped("?&gt;");
const TString kXmlSemicolon(";");
const TString kXmlAmpersand("&");
// The value opens with an apostrophe, so it must close with one, and an apostrophe inside it must
// be written as kXmlApos.
const TString kXmlAttributeStart("='");
const TString kXmlEmptyTagEnd("/>");
const TString kXmlPiEnd("?>");
const TString kXmlPiStart("<?");
const TString kXmlBlank(" ");
const TString kXmlLessThan("<");
const TString kXmlGreaterThan(">");
// Joined with kXmlVersion10 and kXmlDeclarationEnd, this declares version 1.0 and UTF-8, so the
// document must be written as UTF-8 bytes.
const TString kXmlDeclarationStart("<?xml version='");
const TString kXmlDeclarationEnd("' encoding='utf-8'?>");
const TString kXmlVersion10("1.0");
const TString kXmlVersion11("1.1");

const std::string kDotName(".");
const std::string kDotDotName("..");
