#pragma once
// Helpers of the tests that read node trees from binary documents: stored values written with the
// binary stream, read back by a second stream on the same bytes, and a schema built in a line.

#include "document/ABinStream.h"
#include "document/AComponentData.h"
#include "document/BaseTypes.h"
#include "document/TDocumentSchema.h"
#include "document_stream_device.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace node_reading_testing {

// A compound model of the kind with members {name, class} in order.
inline TCompoundModel Model(const char *className, std::int32_t kind,
                            std::initializer_list<std::pair<const char *, TClassId>> members = {}) {
    TCompoundModel model;
    model.mClassId = TClassId(TString(className));
    model.mKind = kind;
    for (const auto &[name, classId] : members)
        model.mMembers.push_back({TString(name), TString(), classId, TClassId(), 0});
    return model;
}

inline std::unique_ptr<TDocumentSchema> Schema(std::vector<TCompoundModel> models) {
    auto schema = std::make_unique<TDocumentSchema>(1, 1);
    schema->SetModels(std::move(models));
    schema->BuildIndexes();
    return schema;
}

inline TClassId Class(const char *name) { return TClassId(TString(name)); }

// Values are written through mWriter; mReader then reads them from the start, in the current layout.
struct TStoredValues {
    TPtr<document_testing::TByteDevice> mDevice = document_testing::TByteDevice::Make();
    TPtr<ABinStream> mWriter = Make();
    TPtr<ABinStream> mReader = Make();

    TStoredValues() { mReader->SetVersion(4); }

    TPtr<ABinStream> Make() {
        TPtr<AStreamDevice> held(mDevice.Get());
        return TPtr<ABinStream>(new ABinStream(std::move(held), 0));
    }
    void Clear() {
        mDevice->mBytes.clear();
        mDevice->mPosition = 0;
    }
    template <class... T> void Write(const T &...values) { (mWriter->Write(values), ...); }
    ABinStream &Reader() {
        mDevice->mPosition = 0;
        return *mReader;
    }
    std::int64_t Position() const { return mDevice->mPosition; }
};

} // namespace node_reading_testing
