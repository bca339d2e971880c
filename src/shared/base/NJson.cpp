#include "shared/base/NJson.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace NJson {

TValue SStringValue(const TString &text, TAllocator &allocator) {
    const std::string bytes = text.ToStdString();
    return TValue(bytes.data(), static_cast<rapidjson::SizeType>(bytes.size()), allocator);
}

TObjectBuilder &TObjectBuilder::AddMember(const char *name, TValue &&value) {
    TAllocator &allocator = mDocument.GetAllocator();
    mObject.AddMember(TValue(name, allocator), value, allocator);
    return *this;
}

TObjectBuilder &TObjectBuilder::AddInt(const char *name, int value) { return AddMember(name, TValue(value)); }

TObjectBuilder &TObjectBuilder::AddBool(const char *name, bool value) { return AddMember(name, TValue(value)); }

TObjectBuilder &TObjectBuilder::AddString(const char *name, const TString &value) {
    return AddMember(name, SStringValue(value, mDocument.GetAllocator()));
}

TObjectBuilder &TObjectBuilder::AddString(const char *name, const char *value) {
    return AddMember(name, TValue(value, mDocument.GetAllocator()));
}

bool ParseString(const TString &text, TDocument &document) { return ParseStdString(text.ToStdString(), document); }

bool ParseStdString(const std::string &text, TDocument &document) {
    document.Parse<rapidjson::kParseDefaultFlags>(text.data(), text.size());
    return !document.HasParseError();
}

std::string ToStdString(const TValue &value, bool pretty) {
    rapidjson::StringBuffer buffer;
    if (pretty) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 4);
        value.Accept(writer);
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

TString ToString(const TValue &value, bool pretty) { return TString::FromUtf8(ToStdString(value, pretty)); }

bool SReadString(const TValue &value, TString &target) {
    if (!value.IsString())
        return false;
    target = TString::FromUtf8(value.GetString());
    return true;
}

bool SReadBool(const TValue &value, bool &target) {
    if (!value.IsBool())
        return false;
    target = value.GetBool();
    return true;
}

bool SReadStringArray(const TValue &value, std::vector<TString> &target) {
    if (!value.IsArray())
        return false;
    target.resize(value.Size());
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i)
        target[i] = value[i].IsString() ? TString::FromUtf8(value[i].GetString()) : TString();
    return true;
}

void TMapSpec::Bind(const TString &name, TAbstractMapSpecMapping *mapping) {
    // The pointer takes the count first, so a mapping that is not stored is released at once.
    TPtr<TAbstractMapSpecMapping> held(mapping);
    mMappings.emplace(name, std::move(held));
}

bool TMapSpec::Read(const TValue &object) const {
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        const TString name(member->name.GetString(), static_cast<std::int32_t>(member->name.GetStringLength()));
        const auto found = mMappings.find(name);
        if (found != mMappings.end() && !found->second->Read(member->value))
            return false;
    }
    return true;
}

} // namespace NJson
