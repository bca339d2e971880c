#pragma once
// The objects a step keeps for the whole process (its converters): made on the first call at one place
// of use and kept until the process ends. Each lambda is a type of its own, so every place that calls
//
//     const TPtr<AUserFloatConverter> &from = SKeptForProcess([] { return SMakeLog10(40.0f, 18500.0f); });
//
// has its own object, and a place the step never reaches makes nothing. The first use is thread-safe
// (the initialisation of a function-local static); when making throws, nothing is kept and the next
// call makes it again.

#include <type_traits>

namespace NDocumentVersions {

template <class TMake> const std::invoke_result_t<TMake> &SKeptForProcess(TMake make) {
    // A function pointer's type is shared by every function of its signature, which would share one object.
    static_assert(std::is_class_v<TMake>, "make the object in a lambda written at the place of use");
    static const std::invoke_result_t<TMake> kept = make();
    return kept;
}

} // namespace NDocumentVersions
