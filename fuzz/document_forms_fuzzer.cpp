// The three document forms against each other: the bytes read by each reader (binary, text, XML)
// that accepts them, and the object read saved in every form and byte order and read back by the
// reader of that form, the binary one also through its node tree. Every object read back must be
// the object saved (their node trees equal, FuzzNodeTrees.h; a text document without element ids
// numbers them anew). A save may refuse an object, with a message, but a document it writes must
// read back: a refusal or a different object is a finding, and so is a crash or any exception but a
// reader's or a writer's refusal.

#include "FuzzNodeTrees.h"
#include "FuzzSupport.h"
#include "document/ACompound.h"
#include "document/LAbstractNode.h"
#include "document/SReadNode.h"
#include "document/TDifference.h"
#include "shared/base/TException.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct TForm {
    std::int32_t mFormat;
    std::int32_t mByteOrder;
};

constexpr TForm kForms[] = {{0, 0}, {0, 1}, {1, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}};

void SExpectTree(const LAbstractNode &expected, const ACompound &back, const std::string &form, bool numberedIds,
                 const std::string &saved) {
    TDifference difference;
    if (fuzzing::SNodeTreeOf(back, numberedIds)->Equals(expected, &difference))
        return;
    std::string where;
    for (const TString &element : difference.mPath)
        where += "/" + element.ToStdString();
    fuzzing::SRoundTripFailed(form + " read back differently at " + where + ": " + difference.mMessage.ToStdString(),
                              saved);
}

// The binary document's body read into a node tree by its own class table, and loaded from it, as a
// document of an older version is read before its version steps.
TPtr<ACompound> SLoadedThroughNodes(const ACompound &original, const std::string &saved) {
    const TPtr<AStreamDevice> device = fuzzing::SOwnedBytesDevice(saved);
    const fuzzing::TDocumentRead read(device);
    const TPtr<ACompound> object = original.CreateInstance();
    try {
        std::optional<fuzzing::TBinaryDocument> document = fuzzing::SReadBinaryDocument(device);
        if (!document)
            fuzzing::SRoundTripFailed("no binary document", saved);
        const TPtr<LAbstractNode> node = SReadNode(*document->mStream, document->mRoot, document->mSchema.get());
        if (!node)
            fuzzing::SRoundTripFailed("no node tree", saved);
        object->LoadCompoundFromNode(*node, *document->mStream);
    } catch (const TException &error) {
        fuzzing::SRoundTripFailed(error.GetMessage().ToStdString(), saved);
    }
    return object;
}

void SCheckEveryForm(ACompound &object) {
    const TPtr<LAbstractNode> tree = fuzzing::SNodeTreeOf(object, false);
    const TPtr<LAbstractNode> numbered = fuzzing::SNodeTreeOf(object, true);
    for (const TForm &form : kForms) {
        std::string saved;
        try {
            saved = fuzzing::SSaved(object, form.mFormat, form.mByteOrder);
        } catch (const TException &refusal) {
            if (refusal.GetMessage().IsEmpty())
                fuzzing::SRoundTripFailed("a save refused the object without a word", std::string());
            continue;
        }
        const bool numberedIds = form.mFormat == 2;
        const std::string name = "form " + std::to_string(form.mFormat) + "." + std::to_string(form.mByteOrder);
        SExpectTree(numberedIds ? *numbered : *tree, *fuzzing::SReadBack(object, saved, form.mFormat), name,
                    numberedIds, saved);
        if (form.mFormat == 0)
            SExpectTree(*tree, *SLoadedThroughNodes(object, saved), name + " through nodes", false, saved);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzzing::SStartDocuments();
    for (const std::int32_t format : {0, 1, 4}) {
        TPtr<ACompound> object;
        {
            const TPtr<AStreamDevice> device = fuzzing::SBytesDevice(data, size);
            const fuzzing::TDocumentRead read(device);
            try {
                object = fuzzing::SReadDocument(device, format);
            } catch (const TException &) {
                continue;
            }
        }
        if (object)
            SCheckEveryForm(*object);
    }
    return 0;
}
