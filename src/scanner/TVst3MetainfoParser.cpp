/*
 * Runs the XML of a preset's meta information through a small state machine fed by the base
 * parser's callbacks. Read starts the parse; the element callbacks then move mState and collect
 * values, and closing the root settles the result. Read gives the result out only when the state
 * ended at kDone, so a text that breaks off inside the root yields nothing.
 * SReadVst3PresetMetaInfo wraps the whole sequence for bytes in memory.
 */
#include "scanner/TVst3MetainfoParser.h"

#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "shared/string/case_mapping.h"
#include "streams/LRawMemory.h"

TVst3MetainfoParser::TVst3MetainfoParser() {
    // Text content is ignored: the base's character-data handler stays, the other kinds go.
    SetOption(kOptionElements, true);
    SetOption(kOptionCommentsToo, false);
    SetOption(kOptionNamespaces, false);
    SetOption(kOptionProcessingInstructions, false);
    SetOption(kOptionCdata, false);
    SetOption(kOptionDoctype, false);
    SetOption(kOptionComments, false);
}

std::optional<TVst3PresetMetaInfo> TVst3MetainfoParser::Read() {
    mResult = {};
    Parse();
    if (mState != kDone)
        return std::nullopt;
    return mResult;
}

void TVst3MetainfoParser::OnBeginDocument() { mState = kBeforeRoot; }

void TVst3MetainfoParser::OnError(int, const TString &message) {
    mState = kFailed;
    zorvant::logging::openLine(zorvant::logging::kSpdlogInfo, zorvant::logging::defaultCategory())
        << "VST3: failed to read preset metainfo: " << zorvant::logging::outsideText(message);
}

void TVst3MetainfoParser::Fail(const char *what, const TXmlStringRef &name) {
    // Set before the parser is told to stop, so that an element callback that still arrives finds
    // kFailed and does nothing.
    mState = kFailed;
    TString message(what);
    message += TString::FromUtf8(name.mData, name.mLength);
    StopWithError(message);
}

void TVst3MetainfoParser::OnStartElement(const TXmlStringRef &name, const TXmlAttributes &attributes) {
    switch (mState) {
    case kBeforeRoot:
        if (name.Equals("MetaInfo"))
            mState = kInRoot;
        else
            Fail("Unexpected element: ", name);
        break;
    case kInRoot:
        // Depth is not tracked: an "Attribute" inside another "Attribute" is read just like a
        // direct child of the root.
        if (name.Equals("Attribute"))
            OnAttribute(attributes);
        else
            Fail("Unexpected element: ", name);
        break;
    case kDone:
        // An element after the closed root turns a finished result into a failure, and Read then
        // returns nothing.
        Fail("Unexpected element: ", name);
        break;
    case kFailed:
        break;
    }
}

void TVst3MetainfoParser::OnEndElement(const TXmlStringRef &name) {
    switch (mState) {
    case kBeforeRoot:
        Fail("Unexpected end-element: ", name);
        break;
    case kInRoot:
        if (name.Equals("MetaInfo")) {
            // The fallback is chosen per field and only at the end, so the order of the elements
            // does not matter. With "PlugType" = "Fx" and no "PluginCategory", the sub-categories
            // become "Fx"; with both, "PluginCategory" wins. The vendor has a single id and is
            // already in mResult.
            mResult.mSubCategories = !mPluginCategory.empty() ? mPluginCategory : mPlugType;
            mResult.mName = !mPluginName.empty() ? mPluginName : mPlugName;
            mPluginCategory.clear();
            mPlugType.clear();
            mPluginName.clear();
            mPlugName.clear();
            mState = kDone;
        } else if (!name.Equals("Attribute")) {
            Fail("Unexpected element: ", name);
        }
        break;
    case kFailed:
    case kDone:
        break;
    }
}

void TVst3MetainfoParser::OnAttribute(const TXmlAttributes &attributes) {
    std::string id;
    std::string value;
    std::string type;
    // The XML attributes may come in any order, so all are gathered before the element is judged.
    // Only the id is lowercased: "PlugType" and "plugtype" are the same id, while the value keeps
    // its case.
    for (std::int32_t i = 0; i < attributes.mCount; ++i) {
        const TXmlStringRef name = attributes.Name(i);
        const std::string text(attributes.Value(i).View());
        if (name.Equals("id"))
            id = zorvant::string::to_lower_utf8(text);
        else if (name.Equals("value"))
            value = text;
        else if (name.Equals("type"))
            type = text;
    }
    // A missing type counts as "string". An element of another type, or without id or value, is
    // skipped and does not fail the parse; an empty value therefore never erases an earlier one,
    // while a later non-empty duplicate replaces it.
    if (id.empty() || value.empty() || !(type.empty() || type == "string"))
        return;
    if (id == "plugincategory")
        mPluginCategory = value;
    else if (id == "plugtype")
        mPlugType = value;
    else if (id == "pluginname")
        mPluginName = value;
    else if (id == "plugname")
        mPlugName = value;
    else if (id == "pluginvendor")
        mResult.mVendor = value;
}

TPtr<TVst3MetainfoParser> SCreateVst3MetainfoParser() { return TPtr<TVst3MetainfoParser>(new TVst3MetainfoParser()); }

std::optional<TVst3PresetMetaInfo> SReadVst3PresetMetaInfo(const void *bytes, std::int32_t size) {
    TPtr<LRawMemory> device = LRawMemory::Create();
    // The cast only satisfies the buffer's parameter type, as the device is opened for reading. A
    // negative size becomes an empty buffer.
    device->SetExternalBuffer(const_cast<void *>(bytes), size > 0 ? static_cast<std::uint64_t>(size) : 0);
    device->Open(AStreamDevice::kOpenRead);
    TPtr<TVst3MetainfoParser> parser = SCreateVst3MetainfoParser();
    parser->SetSource(TPtr<AStreamDevice>(device.Get()));
    return parser->Read();
}
