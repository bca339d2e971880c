#pragma once
// TVst3MetainfoParser: the reader of the meta-information XML in a VST3 preset's "Info" chunk. It
// accepts a root "MetaInfo" whose children are "Attribute" elements with "id", "value" and "type",
// and keeps the plug-in's sub-categories, vendor and name. Anything of another shape is refused and
// logged at info level.

#include "document/TXmlParser.h"
#include "shared/base/TPtr.h"

#include <cstdint>
#include <optional>
#include <string>

struct TVst3PresetMetaInfo {
    std::string mSubCategories;
    std::string mVendor;
    std::string mName;
};

class TVst3MetainfoParser : public TXmlParser {
public:
    enum TState : std::int32_t { kBeforeRoot = 0, kInRoot = 1, kFailed = 2, kDone = 3 };

    TVst3MetainfoParser();

    // Parses the source given with SetSource; the result when "MetaInfo" closed without an error.
    std::optional<TVst3PresetMetaInfo> Read();

    void OnBeginDocument() override;
    void OnError(int code, const TString &message) override;
    void OnStartElement(const TXmlStringRef &name, const TXmlAttributes &attributes) override;
    void OnEndElement(const TXmlStringRef &name) override;
    void OnAttribute(const TXmlAttributes &attributes);

    TState State() const { return mState; }

private:
    void Fail(const char *what, const TXmlStringRef &name);

    std::string mPluginCategory;
    std::string mPlugType;
    std::string mPluginName;
    std::string mPlugName;
    TVst3PresetMetaInfo mResult;
    TState mState = kBeforeRoot;
};

TPtr<TVst3MetainfoParser> SCreateVst3MetainfoParser();
// The meta information of an XML text in memory; the bytes are read in place, not copied.
std::optional<TVst3PresetMetaInfo> SReadVst3PresetMetaInfo(const void *bytes, std::int32_t size);
