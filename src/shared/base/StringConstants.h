#pragma once
// The string constants of the foundation that other layers name: built at start-up, read directly.
// The path constants of the same family live with the path type in the filesystem layer.

#include "shared/base/TString.h"

#include <cstdint>
#include <string>

extern const std::int32_t SWhitespaceLength; // the units of " \n\r\t", counted at start-up
extern const TString SFatalErrorText;

// Names, schemes, separators and prefixes.
extern const TString kCreatorKey;
extern const TString kDot;
extern const TString kPcEnvInit;
extern const TString kResourceSeparator;
extern const TString kResourceRoot;
extern const TString kResourcePathSeparator;
extern const TString kKeywordPathSeparator;
extern const TString kBreadcrumbMark;
extern const TString kBreadcrumbSeparator;
extern const TString kKeywordScheme;
extern const TString kIntrinsicScheme;
extern const TString kUriAuthorityPrefix;
extern const TString kFileScheme;
extern const TString kSlash;
extern const TString kBackslash;
extern const TString kHttpScheme;
extern const TString kHttpsScheme;
extern const TString kProjectInfoFolderName;
extern const TString kFolderInfoFolderName;
extern const TString kLegacyPackDataName;
extern const TString kPreviewsFolderName;
extern const TString kPropertiesFileName;
extern const TString kPresetInfoFolderName;
extern const TString kMetadataFileName;
extern const TString kVirtualFoldersFileName;
extern const TString kGuidesFolderName;
extern const TString kDefaultsFolderName;
extern const TString kBackupFolderName;
extern const TString kTemplatesFolderName;
extern const TString kDefaultAppcFileName;
extern const TString kUserNameMacro;
extern const TString kBuiltinMacro;
extern const TString kCpidPrefix;
extern const TString kLridPrefix;
extern const TString kDevicePrefix;
extern const TString kTextDummyPrefix;

// Tokens of the document text stream.
extern const TString kTextTrue;
extern const TString kTextFalse;
extern const TString kTextOpenBrace;
extern const TString kTextCloseBrace;
extern const TString kTextEquals;
extern const TString kTextBlank;
extern const TString kTextEscapedQuote;
extern const TString kTextQuote;
extern const TString kTextBackslash;
extern const TString kTextEscapedBackslash;
extern const TString kTextSemicolon;
extern const TString kTextOpenBraceBlank;
extern const TString kTextBlankCloseBrace;
extern const TString kTextBlankEquals;
extern const TString kTextIndent;

// Tokens of the XML writer.
extern const TString kXmlApostrophe;
extern const TString kXmlApostropheBlankApostrophe;
extern const TString kXmlCdataEnd;
extern const TString kXmlCdataStart;
extern const TString kXmlCommentEnd;
extern const TString kXmlCommentStart;
extern const TString kXmlDoctype;
extern const TString kXmlPublic;
extern const TString kXmlSystem;
extern const TString kXmlSubsetStart;
extern const TString kXmlSubsetEnd;
extern const TString kXmlEndTagStart;
extern const TString kXmlAmp;
extern const TString kXmlApos;
extern const TString kXmlDoubleHyphen;
extern const TString kXmlLt;
extern const TString kXmlLtBang;
extern const TString kXmlCdataEndEscaped;
extern const TString kXmlPiEndEscaped;
extern const TString kXmlSemicolon;
extern const TString kXmlAmpersand;
extern const TString kXmlAttributeStart;
extern const TString kXmlEmptyTagEnd;
extern const TString kXmlPiEnd;
extern const TString kXmlPiStart;
extern const TString kXmlBlank;
extern const TString kXmlLessThan;
extern const TString kXmlGreaterThan;
extern const TString kXmlDeclarationStart;
extern const TString kXmlDeclarationEnd;
extern const TString kXmlVersion10;
extern const TString kXmlVersion11;

// The entries of the current and the parent folder, for the in-memory filesystem.
extern const std::string kDotName;
extern const std::string kDotDotName;
