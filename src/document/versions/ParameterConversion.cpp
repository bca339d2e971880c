/*
 * Runs stored floats through a converter and writes them back in place. Each public function finds
 * its nodes and hands them to ClampValueNode, where Clamped decides between converting and holding
 * at an end of the output range. The path variants first resolve their variable arguments and do
 * nothing when no node is found.
 */
#include "document/versions/ParameterConversion.h"

#include "document/versions/FaderLaws.h"
#include "document/versions/StepNodeAccess.h"

#include <cmath>
#include <cstdarg>
#include <utility>

namespace NDocumentVersions {
namespace {

float Clamped(float x, const TUFITConverter &converter) {
    // NaN compares false with both limits and would reach Convert, so it is tested by itself and
    // becomes the output minimum.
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

// The level ranges of the volume tables (types 0 to 5); every other type gets the widest, that of 3.
std::pair<int, int> LevelDbRange(int volumeType) {
    return SFaderDbRange(volumeType >= 0 && volumeType <= 5 ? volumeType : 3);
}

} // namespace

void SClampValue(LAbstractNode &node, const TUFITConverter &converter) {
    ClampValueNode(*node.Member("Value"), converter);
}

void SClampValueAt(LAbstractNode *node, TPtr<TUFITConverter> converter, const char *first, ...) {
    va_list args;
    va_start(args, first);
    // The list is read once and closed before the result is tested, so every way out has its
    // va_end.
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
    // Events are converted one by one, so an error at a later event leaves the earlier ones
    // converted.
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
    // Only the range falls back to type 3; the converter still receives the type as given. Type 7,
    // for example, has the gain ends of type 3 but keeps 7.
    return TPtr<TUFITConverterLevel>(new TUFITConverterLevel(SFaderGainOfDb(minDb), SFaderGainOfDb(maxDb), volumeType));
}

} // namespace NDocumentVersions
