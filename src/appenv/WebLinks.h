#pragma once
// The addresses of the maker's web pages that the host refers to by key ("UsageDataLearnMoreUrl"):
// every page URL is built on one web host (the debug option "_WebHostUrl" replaces the built-in
// one) and carries the language and the version of the running application.
#include "shared/base/TString.h"

#include <string>

// A URL as its separate parts, enough to put a page path and a query on the web host.
struct TWebUrl {
    TString mScheme;
    bool mHierarchical = false;
    TString mAuthority;
    TString mPath;
    TString mQuery;
    TString mFragment;

    // Throws TException for a text that is no URL (no scheme).
    static TWebUrl Parse(const TString &text);
    void AppendPathSegment(const TString &segment);
    // Authority and path percent-encoded (upper-case digits, '/' and escapes kept); the query as it is.
    TString ToString() const;
};

TWebUrl SWebHostUrl();
TString SBuildPageUrl(const char *pageName);
TString SLinkUrl(const char *linkName);
TString SPageUrl(const char *name, bool asPage);
TString SAppendUrlParameter(const char *name, const TString &value);
// Stores the link table in the process-wide string map.
void SInitWebLinks();

// What the web site is told about the installed product; empty until the installation names it.
void SSetInstallationIdentity(const TString &baseProductId, const TString &installationVariant);
