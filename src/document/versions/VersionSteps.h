#pragma once
// Every step function of the version-step table, named after the lowest version it serves. The table
// (VersionStepRegistrations.cpp) registers a function for each version it serves; a step rewrites one
// node of a class of its entry in place, may read the document's root (null for a node without one),
// and reports a document it cannot upgrade only by throwing the document error.
//
// The bodies live in source files named after the versions they hold: "VersionSteps90To109.cpp" a
// range, "And" between the pieces of one that is broken ("VersionSteps67To71And74To89.cpp") and
// "VersionStep199.cpp" a single step. No step lives outside the file whose name covers its version.

#include "document/TVersionStep.h"

namespace NDocumentVersions {

// VersionSteps1To33.cpp: master chain and tempo, sample groups into clips, fader laws, early renames.
TStepFunction TranslateV1, TranslateV2, TranslateV3, TranslateV4, TranslateV6, TranslateV7, TranslateV8, TranslateV9,
    TranslateV10, TranslateV11, TranslateV12, TranslateV13, TranslateV14, TranslateV15, TranslateV16, TranslateV17,
    TranslateV18, TranslateV19, TranslateV21, TranslateV23, TranslateV24, TranslateV25, TranslateV26, TranslateV27,
    TranslateV28, TranslateV29, TranslateV31, TranslateV32, TranslateV33;

// VersionSteps34To64.cpp: automation holders, routings, LFOs, device chains.
TStepFunction TranslateV34, TranslateV35, TranslateV36, TranslateV37, TranslateV38, TranslateV39, TranslateV40,
    TranslateV41, TranslateV42, TranslateV43, TranslateV44, TranslateV45, TranslateV46, TranslateV47, TranslateV48,
    TranslateV49, TranslateV50, TranslateV51, TranslateV53, TranslateV54, TranslateV55, TranslateV56, TranslateV57,
    TranslateV58, TranslateV59, TranslateV60, TranslateV61, TranslateV62, TranslateV63, TranslateV64;

// VersionSteps65And365.cpp: the colour steps.
TStepFunction TranslateV65, TranslateV365;

// VersionSteps67To71And74To89.cpp: envelope times, sampler sub-objects, zone settings, routing targets.
TStepFunction TranslateV67, TranslateV68, TranslateV69, TranslateV70, TranslateV71, TranslateV74, TranslateV75,
    TranslateV76, TranslateV77, TranslateV78, TranslateV79, TranslateV81, TranslateV83, TranslateV84, TranslateV85,
    TranslateV86, TranslateV87, TranslateV88, TranslateV89;

// VersionSteps72And73.cpp: group devices and track device chains.
TStepFunction TranslateV72, TranslateV73;

// VersionSteps90To109.cpp: group devices, modulation targets, sends.
TStepFunction TranslateV90, TranslateV91, TranslateV92, TranslateV93, TranslateV94, TranslateV95, TranslateV96,
    TranslateV97, TranslateV98, TranslateV99, TranslateV100, TranslateV101, TranslateV102, TranslateV103, TranslateV104,
    TranslateV105, TranslateV106, TranslateV107, TranslateV108, TranslateV109;

// VersionSteps110To113.cpp: instrument parameter restructuring.
TStepFunction TranslateV110, TranslateV111, TranslateV112, TranslateV113;

// VersionSteps114To123.cpp: parameter rescaling.
TStepFunction TranslateV114, TranslateV115, TranslateV116, TranslateV118, TranslateV119, TranslateV120, TranslateV121,
    TranslateV122, TranslateV123;

// VersionSteps124To141.cpp: structure steps.
TStepFunction TranslateV124, TranslateV125, TranslateV126, TranslateV127, TranslateV128, TranslateV129, TranslateV130,
    TranslateV131, TranslateV132, TranslateV134, TranslateV135, TranslateV136, TranslateV137, TranslateV138,
    TranslateV139, TranslateV141;

// VersionSteps142To160.cpp: groove pool and wrappers.
TStepFunction TranslateV142, TranslateV143, TranslateV144, TranslateV145, TranslateV146, TranslateV147, TranslateV148,
    TranslateV149, TranslateV150, TranslateV152, TranslateV153, TranslateV154, TranslateV155, TranslateV156,
    TranslateV157, TranslateV159, TranslateV160;

// VersionSteps161To182.cpp: parameter ranges.
TStepFunction TranslateV161, TranslateV162, TranslateV163, TranslateV164, TranslateV165, TranslateV166, TranslateV167,
    TranslateV168, TranslateV169, TranslateV170, TranslateV171, TranslateV172, TranslateV173, TranslateV174,
    TranslateV175, TranslateV176, TranslateV177, TranslateV178, TranslateV179, TranslateV180, TranslateV181,
    TranslateV182;

// VersionSteps183To196And198.cpp: parameter ranges.
TStepFunction TranslateV183, TranslateV184, TranslateV185, TranslateV186, TranslateV187, TranslateV188, TranslateV189,
    TranslateV190, TranslateV191, TranslateV192, TranslateV193, TranslateV194, TranslateV195, TranslateV196,
    TranslateV198;

// VersionSteps197And200.cpp: sampler parameter ranges.
TStepFunction TranslateV197, TranslateV200;

// VersionStep199.cpp: FM synthesizer parameter ranges.
TStepFunction TranslateV199;

// VersionSteps201To220.cpp: parameter ranges.
TStepFunction TranslateV201, TranslateV202, TranslateV203, TranslateV204, TranslateV205, TranslateV206, TranslateV207,
    TranslateV208, TranslateV209, TranslateV210, TranslateV211, TranslateV212, TranslateV213, TranslateV214,
    TranslateV215, TranslateV216, TranslateV217, TranslateV218, TranslateV219, TranslateV220;

// VersionSteps261To280.cpp: clip envelopes, manual values, browser and project data.
TStepFunction TranslateV261, TranslateV271, TranslateV272, TranslateV273, TranslateV274, TranslateV276, TranslateV277,
    TranslateV278, TranslateV279, TranslateV280;

// VersionSteps281To309.cpp: device compatibility flags, track options, branch device ids.
TStepFunction TranslateV281, TranslateV282, TranslateV283, TranslateV284, TranslateV285, TranslateV286, TranslateV287,
    TranslateV289, TranslateV290, TranslateV292, TranslateV293, TranslateV295, TranslateV298, TranslateV300,
    TranslateV301, TranslateV302, TranslateV303, TranslateV304, TranslateV305, TranslateV306, TranslateV307,
    TranslateV309;

// VersionSteps311To359.cpp: legacy filter modes, modulation targets, automation lanes.
TStepFunction TranslateV311, TranslateV312, TranslateV313, TranslateV314, TranslateV315, TranslateV316, TranslateV317,
    TranslateV320, TranslateV321, TranslateV322, TranslateV323, TranslateV324, TranslateV349, TranslateV351,
    TranslateV353, TranslateV354, TranslateV355, TranslateV357, TranslateV358, TranslateV359;

// VersionSteps366To367And370To377.cpp: stereo utility, vector instrument modulation, clip fades, delays.
TStepFunction TranslateV366, TranslateV367, TranslateV370, TranslateV374, TranslateV375, TranslateV376, TranslateV377;

// VersionSteps368And369.cpp: pointee ids and automation envelopes.
TStepFunction TranslateV368, TranslateV369;

// VersionStep403.cpp: file reference paths.
TStepFunction TranslateV403;

// VersionSteps404To413.cpp.
TStepFunction TranslateV404, TranslateV405, TranslateV406, TranslateV407, TranslateV411, TranslateV412, TranslateV413;

// VersionSteps414To421.cpp.
TStepFunction TranslateV414, TranslateV415, TranslateV416, TranslateV417, TranslateV418, TranslateV419, TranslateV420,
    TranslateV421;

// VersionSteps422To436.cpp.
TStepFunction TranslateV423, TranslateV424, TranslateV425, TranslateV426, TranslateV427, TranslateV428, TranslateV429,
    TranslateV430, TranslateV431, TranslateV432, TranslateV433, TranslateV434, TranslateV435, TranslateV436;

// VersionSteps11200To12012.cpp.
TStepFunction TranslateV11201, TranslateV11202, TranslateV12001, TranslateV12002, TranslateV12003, TranslateV12004,
    TranslateV12005, TranslateV12007, TranslateV12008, TranslateV12009, TranslateV12010, TranslateV12011,
    TranslateV12012;

// VersionSteps12013To12030.cpp.
TStepFunction TranslateV12020, TranslateV12021, TranslateV12022, TranslateV12023, TranslateV12024, TranslateV12025,
    TranslateV12026, TranslateV12027, TranslateV12028, TranslateV12029, TranslateV12030;

// VersionSteps12031To12049.cpp.
TStepFunction TranslateV12035, TranslateV12036, TranslateV12037, TranslateV12038, TranslateV12039, TranslateV12040,
    TranslateV12041, TranslateV12042, TranslateV12043, TranslateV12044, TranslateV12045, TranslateV12046,
    TranslateV12047, TranslateV12048, TranslateV12049;

} // namespace NDocumentVersions
