/*
 * Registering a scheme twice keeps the first handler, and looking up a scheme that was not
 * registered gives a null pointer.
 */
#include "appenv/UrlSchemeHandlers.h"

#include <gtest/gtest.h>

#include <string>

TEST(SUrlSchemeHandlers, AFirstRegistrationStays) {
    TUrlSchemeHandlers handlers;
    std::string opened;
    handlers.Register(TString(u"http"), [&](const TString &) { opened = "first"; });
    handlers.Register(TString(u"http"), [&](const TString &) { opened = "second"; });
    (*handlers.Find(TString(u"http")))(TString(u"http://x"));
    EXPECT_EQ(opened, "first");
    EXPECT_EQ(handlers.Find(TString(u"ftp")), nullptr);
}
