/*
 * Rewrites parameters of particular devices whose stored numbers have taken on a new meaning. Each
 * upgrade builds one remap, from a table or a curve, walks the nodes from the start node and
 * applies the remap to the matching parameters. Depending on the device that covers the automation
 * alone, the manual value too, or also the controller range. The remaps cannot tell old values
 * from new ones, so each upgrade must run only once on a document.
 */
#include "document/versions/DeviceParameterRemaps.h"

#include "document/versions/ParameterAutomationRemap.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TreeWalkers.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace NDocumentVersions {
namespace {

// In these three tables the position is the old item and the entry the new one; here old 0 becomes
// 1.
constexpr std::array<std::int32_t, 3> kReverbRoomTypes{1, 2, 3};
// The last item moved into the middle: old 11 becomes 4, and old 4 becomes 5 to make room.
constexpr std::array<std::int32_t, 12> kGrendtShaperTypes{0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 4};
constexpr std::array<std::int32_t, 4> kZephraneAlgorithms{0, 2, 3, 1};

// The own values of a parameter that a redrawn float scale changes.
constexpr std::array<const char *, 3> kFloatValuePaths{"Manual/Value", "MidiControllerRange/Min/Value",
                                                       "MidiControllerRange/Max/Value"};

// The action on each listed parameter of each device of the class below the start node.
template <class F>
void ForEachDeviceParameter(LAbstractNode *start, const char *deviceClass, std::initializer_list<const char *> names,
                            F &&action) {
    // The class is tested on each visited node, and a device lacking one of the names is still
    // handled for the others.
    SForEachNode(start, [&](LAbstractNode &device) {
        if (!SIsNodeOfClass(device, deviceClass))
            return;
        for (const char *name : names) {
            if (LAbstractNode *parameter = SMemberIfPresent(&device, name))
                action(*parameter);
        }
    });
}

} // namespace

void SUpgradeReverbRoomType(LAbstractNode *start, LAbstractNode &track) {
    const TParameterRemap remap = TParameterRemap::Enum(kReverbRoomTypes);
    ForEachDeviceParameter(start, "Reverb", {"RoomType"},
                           [&](LAbstractNode &parameter) { SRemapParameterAutomation(parameter, track, remap); });
}

void SUpgradeGrendtShapers(LAbstractNode *start, LAbstractNode &track) {
    const TParameterRemap remap = TParameterRemap::Enum(kGrendtShaperTypes);
    ForEachDeviceParameter(start, "Grendt", {"Stage1_Shaper_Type", "Stage2_Shaper_Type", "Stage3_Shaper_Type"},
                           [&](LAbstractNode &parameter) { SRemapParameterAutomation(parameter, track, remap); });
}

void SUpgradeZephraneAlgorithm(LAbstractNode *start, LAbstractNode &track) {
    const TParameterRemap remap = TParameterRemap::Enum(kZephraneAlgorithms);
    ForEachDeviceParameter(start, "Zephrane", {"Algorithm_Type"}, [&](LAbstractNode &parameter) {
        // The manual value is stored apart from the automation, so it needs its own rewrite; old 3
        // becomes 1 in both.
        remap.RewriteValueAt(parameter, "Manual/Value");
        SRemapParameterAutomation(parameter, track, remap);
    });
}

void SUpgradeCaldroneSpread(LAbstractNode *start, LAbstractNode &track) {
    const TParameterRemap remap = TParameterRemap::Float(SCaldroneSpread);
    ForEachDeviceParameter(start, "Caldrone", {"Spread"}, [&](LAbstractNode &parameter) {
        // Each path is rewritten on its own. The curve falls, so range ends of 0.1 and 2.0 become
        // 1.0 and 0.0.
        for (const char *path : kFloatValuePaths)
            remap.RewriteValueAt(parameter, path);
        SRemapParameterAutomation(parameter, track, remap);
    });
}

void SUpgradeYorraLfos(LAbstractNode *start) {
    SForEachNode(start, [](LAbstractNode &device) {
        if (!SIsNodeOfClass(device, "InstrumentYorra"))
            return;
        // Any of these four may be null; SConvertYorraLfoMacro checks its pair, so one incomplete
        // engine does not stop the other.
        LAbstractNode *typeA = SMemberIfPresent(&device, "YorraVoice_EngineA_Lfo1_GeneratorType");
        LAbstractNode *macroA = SMemberIfPresent(&device, "YorraVoice_EngineA_Lfo1_GeneratorMacro2");
        LAbstractNode *typeB = SMemberIfPresent(&device, "YorraVoice_EngineB_Lfo1_GeneratorType");
        LAbstractNode *macroB = SMemberIfPresent(&device, "YorraVoice_EngineB_Lfo1_GeneratorMacro2");
        SConvertYorraLfoMacro(typeA, macroA, &device);
        SConvertYorraLfoMacro(typeB, macroB, &device);
    });
}

float SCaldroneSpread(float x) {
    const double value = x;
    // Both pieces give 0.5 at 0.5, so the curve has no jump there. Above it, 1.25 gives t = 0.5
    // and the result 0.25.
    if (value >= 0.5) {
        const double t = (value - 0.5) * 0.6666666666666666;
        return static_cast<float>(std::fma(t, 0.0, 0.5 - t * 0.5));
    }
    // 0.3 gives t = 0.5 and the result 0.75; below 0.1 t turns negative and the result rises above
    // 1.
    const double t = (value - 0.1) * 2.5;
    return static_cast<float>(std::fma(t, 0.5, 1.0 - t));
}

float SYorraLfoMacro(float x) {
    const double value = x;
    // 0 gives 1, 0.5 gives 0.7 and 1 gives 0.4. The long constant is the float 0.4 widened to
    // double.
    return static_cast<float>(std::fma(0.4000000059604645, value, 1.0 - value));
}

void SConvertYorraLfoMacro(LAbstractNode *type, LAbstractNode *macro, LAbstractNode *owner) {
    if (type == nullptr || macro == nullptr)
        return;
    // The type is only read, never changed. For any other type the macro keeps its old scale.
    if (SBaseValue(*type->Member("Manual")->Member("Value")).GetValue<std::int32_t>() != 2)
        return;
    const TParameterRemap remap = TParameterRemap::Float(SYorraLfoMacro);
    // Without an owner there is nowhere to look for automation, and the controller range is left
    // as it was too.
    if (owner == nullptr) {
        remap.RewriteValueAt(*macro, "Manual/Value");
        return;
    }
    for (const char *path : kFloatValuePaths)
        remap.RewriteValueAt(*macro, path);
    SRemapParameterAutomation(*macro, *owner, remap);
}

} // namespace NDocumentVersions
