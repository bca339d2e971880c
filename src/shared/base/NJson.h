#pragma once
// NJson: the framework's thin layer over rapidjson. It gives an object builder that fills a JSON
// object member by member from framework values, conversions of whole documents to and from text,
// and the binding table, a declarative reader that binds member names to typed targets.
//
// Documents use rapidjson's memory-pool allocator; every string the layer puts into a document is
// copied into that allocator. Parsing is strict: standard JSON, no comments, one root value.

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace NJson {

using TDocument = rapidjson::Document;
using TValue = rapidjson::Value;
using TAllocator = TDocument::AllocatorType;

// A JSON string holding the UTF-8 form of the text, copied into the allocator.
TValue SStringValue(const TString &text, TAllocator &allocator);

// Fills an object value of a document. The caller owns the document and makes the value an object;
// members are appended in call order (a name added twice gives two members).
class TObjectBuilder {
public:
    // Builds on the document's root, which must already be an object.
    explicit TObjectBuilder(TDocument &document) noexcept : TObjectBuilder(document, document) {}
    TObjectBuilder(TDocument &document, TValue &object) noexcept : mDocument(document), mObject(object) {}

    TObjectBuilder &AddInt(const char *name, int value);
    TObjectBuilder &AddBool(const char *name, bool value);
    TObjectBuilder &AddString(const char *name, const TString &value);
    TObjectBuilder &AddString(const char *name, const char *value);

private:
    TObjectBuilder &AddMember(const char *name, TValue &&value);

    TDocument &mDocument;
    TValue &mObject;
};

// True when the text parses as one JSON value with nothing but whitespace around it.
bool ParseString(const TString &text, TDocument &document);
bool ParseStdString(const std::string &text, TDocument &document);
// The same for text from outside the program: parsed without recursion, ill-formed UTF-8 and objects
// or arrays nested deeper than maxDepth (a root object alone is depth 1) are parse errors. The
// document is null after a failure.
bool ParseBoundedString(const TString &text, TDocument &document, std::int32_t maxDepth);
bool ParseBoundedStdString(const std::string &text, TDocument &document, std::int32_t maxDepth);

// Compact JSON, or with pretty set one member per line indented by 4 blanks per level.
std::string ToStdString(const TValue &value, bool pretty = false);
TString ToString(const TValue &value, bool pretty = false);

// Readers of one member value into a target. Each answers false, leaving the target unchanged, when
// the value has another type.
bool SReadString(const TValue &value, TString &target);
bool SReadBool(const TValue &value, bool &target);
// Elements that are not strings become empty strings.
bool SReadStringArray(const TValue &value, std::vector<TString> &target);

// One member's binding.
class TAbstractMapSpecMapping : public TForgetable {
public:
    virtual bool Read(const TValue &value) = 0;
};

} // namespace NJson

namespace NJsonImpl {

template <class Value, class T, class Reader> class TMapSpecMapping : public NJson::TAbstractMapSpecMapping {
public:
    TMapSpecMapping(T *target, Reader reader) : mTarget(target), mReader(std::move(reader)) {}
    bool Read(const Value &value) override { return mReader(value, *mTarget); }

private:
    T *mTarget;
    Reader mReader;
};

} // namespace NJsonImpl

namespace NJson {

// Member names bound to readers with their targets. Reading an object walks its members in document
// order, reads the bound ones, skips the others and stops with false at the first that fails; members
// the object lacks leave their targets untouched.
class TMapSpec {
public:
    // The name is ASCII. A name that is already bound keeps its first binding.
    void AddMapping(const char *name, TString *target) { AddMapping(name, target, &SReadString); }
    void AddMapping(const char *name, bool *target) { AddMapping(name, target, &SReadBool); }
    void AddMapping(const char *name, std::vector<TString> *target) { AddMapping(name, target, &SReadStringArray); }
    // Any other target type with its reader (value, T&) -> bool.
    template <class T, class Reader> void AddMapping(const char *name, T *target, Reader reader) {
        Bind(TString(name), new NJsonImpl::TMapSpecMapping<TValue, T, Reader>(target, std::move(reader)));
    }

    // The caller has checked that the value is an object.
    bool Read(const TValue &object) const;

private:
    void Bind(const TString &name, TAbstractMapSpecMapping *mapping);

    std::map<TString, TPtr<TAbstractMapSpecMapping>> mMappings;
};

} // namespace NJson
