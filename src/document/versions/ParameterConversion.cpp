#include "document/versions/ParameterConversion.h"

#include "document/versions/FaderLaws.h"
#include "document/versions/StepNodeAccess.h"

#include <cmath>
#include <cstdarg>
#include <utility>

namespace NDocumentVersions {
namespace {

float Clamped(float x, const TUFITConverter &converter) {
    if (std::isnan(x) || x < converter.GetInputMin())
        return converter.GetOutputMin();
    if (x > converter.GetInputMax())
        return converter.GetOutputMax();
    return converter.Convert(x);
}

void ClampValueNode(LAbstractNode &value, const TUFITConverter &converter) {
    LAbstractBaseType &number = SBaseValue(value);
    number.SetValue(Clamped(number.GetValue<float>(), converter));
}

// (min dB, max dB) of a volume type's gain range.
std::pair<float, float> LevelDbRange(int volumeType) {
    switch (volumeType) {
    case 0:
        return {-70.0f, 0.0f};
    case 1:
        return {-70.0f, 6.0f};
    case 2:
        return {-40.0f, 3.0f};
    case 4:
        return {-66.0f, 6.0f};
    case 5:
        return {-42.0f, 0.0f};
    default:
        return {-70.0f, 24.0f};
    }
}

} // namespace

void SClampValue(LAbstractNode &node, const TUFITConverter &converter) {
    ClampValueNode(*node.Member("Value"), converter);
}

void SClampValueAt(LAbstractNode *node, TPtr<TUFITConverter> converter, const char *first, ...) {
    va_list args;
    va_start(args, first);
    LAbstractNode *found = SNodeAtPathList(node, first, args);
    va_end(args);
    if (found != nullptr)
        SClampValue(*found, *converter);
}

void SConvertParameter(LAbstractNode *node, TPtr<TUFITConverter> converter, const char *first, ...) {
    va_list args;
    va_start(args, first);
    LAbstractNode *parameter = SNodeAtPathList(node, first, args);
    va_end(args);
    if (parameter == nullptr)
        return;
    LAbstractNode *events = parameter->NodeAtPath("ArrangerAutomation/Events");
    for (std::int32_t i = 0; i < events->Count(); ++i)
        ClampValueNode(*events->ElementAt(i)->Member("Value"), *converter);
    if (parameter->HasMember("MidiControllerRange")) {
        SClampValue(*parameter->NodeAtPath("MidiControllerRange/Min"), *converter);
        SClampValue(*parameter->NodeAtPath("MidiControllerRange/Max"), *converter);
    }
}

TPtr<TUFITConverterLevel> SLevelConverter(int volumeType) {
    const auto [minDb, maxDb] = LevelDbRange(volumeType);
    return TPtr<TUFITConverterLevel>(new TUFITConverterLevel(SFaderGainOfDb(minDb), SFaderGainOfDb(maxDb), volumeType));
}

} // namespace NDocumentVersions
