#pragma once
// Group devices and track device chains (versions 72 and 73): the runs of devices that the old flat
// device lists marked by "GroupState" become group devices with one branch, every routing target that
// named a device which moved follows it, and each track kind gets its own chain class.

#include "document/LAbstractNode.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <utility>

namespace NDocumentVersions {

// Device kind flags by class name: 1 instrument, 2 audio effect, 4 MIDI effect.
using TDeviceKindMap = std::map<TString, std::int32_t>;

// Enters the classes with the flags.
void SAddDeviceKind(TDeviceKindMap &map, std::int32_t flags, std::initializer_list<const char *> classNames);
// Filled on first use and never changed afterwards.
const TDeviceKindMap &SDeviceKindMap();
// The device's flags by its class name; a class that is not in the map is the document error
// "Unknown device class name "<name>" for a device in a group".
std::int32_t SDeviceKindFlags(const LAbstractNode &device);
// The kind of a group (1 instrument, 2 audio effect, 4 MIDI effect) from its first and last device.
std::int32_t SGroupKind(std::int32_t firstFlags, std::int32_t lastFlags);
// The three view switches of a new group device.
void SInitGroupDevice(LAbstractNode &groupDevice);

// Every "Routable" at or below the node whose target begins with one of the old prefixes gets the
// new prefix of the first such pair in its place; a routable's own members are not searched.
void SReplaceRoutingTargets(LAbstractNode &node, std::span<const std::pair<TString, TString>> prefixes);
// Moves devices[index] to the end of the group list, and rewrites the routing targets of the whole
// document that named it as device of the track to name it inside the group device of the id.
void SMoveDeviceIntoGroup(LAbstractNode &root, LAbstractNode &devices, LAbstractNode &group, LAbstractNode &device,
                          std::int32_t index, std::int32_t trackId, std::int32_t groupId);
// Folds every run of devices between a "GroupState" 1 and 3 into a group device in its place.
void SBuildGroupDevices(LAbstractNode &root, LAbstractNode &devices, std::int32_t trackId);

// The per-track parts of version 73: a player track becomes an audio or a MIDI track by its sequencer;
// the chains of send, pre-hear (track id -2) and master (track id -1) tracks get their own classes.
void SConvertPlayerTrack(LAbstractNode &track, LAbstractNode &root, std::int32_t trackId);
void SConvertSendTrackChain(LAbstractNode &sendTrack, LAbstractNode &root, std::int32_t trackId);
void SConvertPreHearTrackChain(LAbstractNode &preHearTrack, LAbstractNode &root);
void SConvertMasterTrackChain(LAbstractNode &masterChain, LAbstractNode &root);

} // namespace NDocumentVersions
