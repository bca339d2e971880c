/*
 * Feeds small XML texts to the reader of a VST3 preset's meta information and checks which strings
 * it takes and which texts it refuses. The first test goes through the helper function and looks
 * at the three strings; the second drives the parser object itself over a memory stream, since it
 * also checks the parser's end state. Unknown attribute ids are passed over, but a wrong element
 * name or broken XML refuses the whole text.
 */
#include "scanner/TVst3MetainfoParser.h"

#include "streams/LRawMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The length goes along with the pointer, so the end of the text does not rest on a zero byte.
std::optional<TVst3PresetMetaInfo> ReadText(const std::string &text) {
    return SReadVst3PresetMetaInfo(text.data(), static_cast<std::int32_t>(text.size()));
}

TEST(TVst3MetainfoParser, TakesTheKnownStringAttributes) {
    struct TCase {
        std::string mBody;
        std::string mSubCategories;
        std::string mName;
        std::string mVendor;
    };
    const std::vector<TCase> cases = {
        {R"(<Attribute id="PlugInCategory" value="Fx|Instrument" type="string" flags="writeProtected"/>)",
         "Fx|Instrument", "", ""},
        // No type counts as a text, "int" does not.
        {R"(<Attribute id="plugincategory" value="Fx"/><Attribute id="PlugInName" value="Big" type="int"/>)", "Fx", "",
         ""},
        // The old ids only stand in when the new ones are empty or absent.
        {R"(<Attribute id="PLUGTYPE" value="Instrument" type="string"/>)"
         R"(<Attribute id="PlugName" value="Old" type="string"/>)",
         "Instrument", "Old", ""},
        {R"(<Attribute id="PlugType" value="Instrument"/><Attribute id="PlugInCategory" value="Fx|Delay"/>)"
         R"(<Attribute id="PlugName" value="Old"/><Attribute id="PlugInName" value="New"/>)",
         "Fx|Delay", "New", ""},
        {R"(<Attribute id="PlugInVendor" value="Maker" type="string"/><Attribute id="other" value="x"/>)"
         R"(<Attribute id="PlugInName" value=""/>)",
         "", "", "Maker"},
        // Nested attributes are read too.
        {R"(<Attribute id="PlugInName" value="B"><Attribute id="PlugInCategory" value="Fx"/></Attribute>)", "Fx", "B",
         ""},
        {"", "", "", ""},
    };
    for (const TCase &c : cases) {
        // The last case leaves the root empty: a result is still given, with three empty strings,
        // which is not the same as a refusal.
        const auto info = ReadText("<?xml version=\"1.0\"?>\r\n<MetaInfo>" + c.mBody + "</MetaInfo>");
        ASSERT_TRUE(info.has_value()) << c.mBody;
        EXPECT_EQ(info->mSubCategories, c.mSubCategories) << c.mBody;
        EXPECT_EQ(info->mName, c.mName) << c.mBody;
        EXPECT_EQ(info->mVendor, c.mVendor) << c.mBody;
    }
}

TEST(TVst3MetainfoParser, RefusesOtherShapes) {
    const std::vector<std::pair<std::string, TVst3MetainfoParser::TState>> cases = {
        {"<Other/>", TVst3MetainfoParser::kFailed},
        {"<MetaInfo><Attr id=\"PlugInCategory\" value=\"Fx\"/></MetaInfo>", TVst3MetainfoParser::kFailed},
        {"<MetaInfo>", TVst3MetainfoParser::kFailed},
        {"not xml", TVst3MetainfoParser::kFailed},
        {"", TVst3MetainfoParser::kFailed},
        {"<MetaInfo/><!-- trailing --> ", TVst3MetainfoParser::kDone},
    };
    for (const auto &[text, state] : cases) {
        TPtr<TVst3MetainfoParser> parser = SCreateVst3MetainfoParser();
        TPtr<LRawMemory> device = LRawMemory::Create();
        std::string bytes = text;
        device->SetExternalBuffer(bytes.data(), bytes.size());
        device->Open(AStreamDevice::kOpenRead);
        // The stream is filled and opened for reading before the parser gets it, and Read comes
        // last.
        parser->SetSource(TPtr<AStreamDevice>(device.Get()));
        // A value is expected exactly when the state is kDone; a comment after the root still
        // counts as done.
        EXPECT_EQ(parser->Read().has_value(), state == TVst3MetainfoParser::kDone) << text;
        EXPECT_EQ(parser->State(), state) << text;
    }
}

} // namespace
