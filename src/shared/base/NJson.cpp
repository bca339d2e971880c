/*
 * Moves JSON between text, rapidjson documents and framework values. Writing goes through the
 * builder, which appends copied names and values to an object, and then through one of two writers
 * into a string. Reading parses text into a document, either plainly or through a handler that
 * counts nesting, and a map of bound names then passes member values to typed readers. Parse
 * failures and type mismatches come back as false.
 */
#include "shared/base/NJson.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace NJson {

TValue SStringValue(const TString &text, TAllocator &allocator) {
    const std::string bytes = text.ToStdString();
    // The overload with an allocator copies the bytes; without the copy the value would point into
    // a local string that is gone on return.
    return TValue(bytes.data(), static_cast<rapidjson::SizeType>(bytes.size()), allocator);
}

TObjectBuilder &TObjectBuilder::AddMember(const char *name, TValue &&value) {
    TAllocator &allocator = mDocument.GetAllocator();
    // The name is copied as well, so the caller's pointer need only last for the call. Adding
    // moves the value into the object and leaves the source null.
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
    // The default flags parse by recursion, so each nesting level uses call stack;
    // ParseBoundedStdString is the variant with a limit.
    document.Parse<rapidjson::kParseDefaultFlags>(text.data(), text.size());
    return !document.HasParseError();
}

namespace {

// Hands the parser's events on to the document and refuses a level of nesting beyond the limit.
class TDepthLimitedHandler {
public:
    TDepthLimitedHandler(TDocument &document, std::int32_t maxDepth) : mDocument(document), mMaxDepth(maxDepth) {}

    bool Null() { return mDocument.Null(); }
    bool Bool(bool value) { return mDocument.Bool(value); }
    bool Int(int value) { return mDocument.Int(value); }
    bool Uint(unsigned value) { return mDocument.Uint(value); }
    bool Int64(std::int64_t value) { return mDocument.Int64(value); }
    bool Uint64(std::uint64_t value) { return mDocument.Uint64(value); }
    bool Double(double value) { return mDocument.Double(value); }
    bool RawNumber(const char *text, rapidjson::SizeType length, bool copy) {
        return mDocument.RawNumber(text, length, copy);
    }
    bool String(const char *text, rapidjson::SizeType length, bool copy) {
        return mDocument.String(text, length, copy);
    }
    bool Key(const char *text, rapidjson::SizeType length, bool copy) { return mDocument.Key(text, length, copy); }
    // Enter runs first, so a level that is too deep never reaches the document. The false result
    // makes the reader stop with an error.
    bool StartObject() { return Enter() && mDocument.StartObject(); }
    bool EndObject(rapidjson::SizeType memberCount) {
        // Leaving a level gives its depth back, so siblings do not add up: [[1],[2]] reaches depth
        // 2, not 3.
        --mDepth;
        return mDocument.EndObject(memberCount);
    }
    bool StartArray() { return Enter() && mDocument.StartArray(); }
    bool EndArray(rapidjson::SizeType elementCount) {
        --mDepth;
        return mDocument.EndArray(elementCount);
    }

private:
    // With a limit of 1, {"a":1} passes, while {"a":[]} fails when the array raises the depth to
    // 2.
    bool Enter() { return ++mDepth <= mMaxDepth; }

    TDocument &mDocument;
    std::int32_t mMaxDepth;
    std::int32_t mDepth = 0;
};

} // namespace

bool ParseBoundedString(const TString &text, TDocument &document, std::int32_t maxDepth) {
    return ParseBoundedStdString(text.ToStdString(), document, maxDepth);
}

bool ParseBoundedStdString(const std::string &text, TDocument &document, std::int32_t maxDepth) {
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
    // Populate leaves the root alone when the generator fails, so clearing it first is what makes
    // the document null after an error.
    document.SetNull();
    bool parsed = false;
    // The document takes the one root value its handler built only when the generator succeeds.
    auto parse = [&](TDocument &target) {
        rapidjson::MemoryStream memory(text.data(), text.size());
        // This stream skips a leading UTF-8 byte order mark, which the parser would otherwise
        // reject as an invalid value.
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
        TDepthLimitedHandler handler(target, maxDepth);
        rapidjson::Reader reader;
        // The result is also kept outside the lambda, because Populate returns the document and
        // not whether the generator succeeded.
        parsed = !reader.Parse<kFlags>(stream, handler).IsError();
        return parsed;
    };
    document.Populate(parse);
    return parsed;
}

std::string ToStdString(const TValue &value, bool pretty) {
    rapidjson::StringBuffer buffer;
    // The branches stay separate because Accept is a template and the writers' methods are not
    // virtual: a PrettyWriter used through its base type would write compact text.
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
    // Resizing comes after the type check, so a value of another type leaves the old contents
    // intact. Positions are kept: ["a", 1] gives "a" and an empty string.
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

// Reading is not all or nothing. With a string bound to "name" and a bool to "on",
// {"name":"x","on":3} sets the first target and then returns false. A caller that needs its old
// values after a failure must read into temporaries. If a name occurs twice, both values are read
// in turn, and with the readers above the later one stays.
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
