/*
 * Pins down the plug-in error category: its name, its message for each listed value, and how its
 * codes compare and print. Values 1 to 6 have texts of their own, while the tested values outside
 * that range get a text that repeats the number.
 */
#include "scanner/plugin_error.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace zorvant::plugins;

TEST(PluginErrorCategory, NamesItselfPluginAndDescribesEveryValue) {
    EXPECT_STREQ(pluginCategory().name(), "plugin");
    const struct {
        int value;
        const char *message;
    } cases[] = {
        {1, "Plugin doesn't publish a function"},
        {2, "Plugin doesn't have a main function"},
        {3, "the plugin main function didn't return an AEffect"},
        {4, "plugin has an invalid signature"},
        {5, "couldn't load plugin"},
        {6, "bad bundle layout"},
        {0, "Unknown error code: 0"},
        {7, "Unknown error code: 7"},
        {-3, "Unknown error code: -3"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(pluginCategory().message(c.value), c.message) << c.value;
    }
}

TEST(PluginErrorCategory, CodesCompareByValueInTheOneCategory) {
    const std::error_code made = make_error_code(PluginError::kNoMainFunction);
    // Compiles only while PluginError is registered as an error code enum, which lets
    // std::error_code convert from it implicitly.
    const std::error_code assigned = PluginError::kNoMainFunction;
    EXPECT_EQ(made, assigned);
    // Compared by address, because std::error_category equality is identity: a second category
    // object would make equal values unequal.
    EXPECT_EQ(&made.category(), &pluginCategory());
    EXPECT_EQ(made.value(), 2);
    EXPECT_NE(made, make_error_code(PluginError::kNoEffect));
    // The same number 2 in another category is a different error.
    EXPECT_NE(made, std::error_code(2, std::generic_category()));
}

TEST(PluginErrorCategory, CodeWritesAsCategoryAndValue) {
    // The stream form is what a log line shows for an error code.
    std::ostringstream text;
    text << make_error_code(PluginError::kBadBundleLayout);
    EXPECT_EQ(text.str(), "plugin:6");
}
