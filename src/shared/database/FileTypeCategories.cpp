#include "shared/database/FileTypeCategories.h"

#include "diagnostics/log_line.h"
#include "shared/base/AFileTypes.h"

namespace AFileTypes {
namespace {

constexpr uint32_t Id(const char (&code)[5]) { return MakeTypeId(code); }

constexpr int32_t kUnknownWeight = 99;

void LogUnknownTypeId(uint32_t typeId) {
    zorvant::logging::openLine(zorvant::logging::kWarn, zorvant::logging::defaultCategory())
        << "Unknown file typeId: " << typeId;
}

// The weight by which the browser orders kinds of items, or -1 for an id it does not know.
int32_t DefaultWeight(uint32_t typeId) {
    switch (typeId) {
    case Id("xvp-"):
    case Id("dfld"):
    case Id("plug"):
        return 8;
    case Id("fldr"):
    case Id("pfld"):
    case Id("lfld"):
    case Id("back"):
    case Id("tmpl"):
        return 10;
    case Id("wav-"):
    case Id("aiff"):
    case Id("xms-"):
    case Id("sd2-"):
    case Id("midi"):
    case Id("pcx-"):
    case Id("tiff"):
    case Id("xos-"):
    case Id("zrv-"):
    case Id("zrvb"):
    case Id("xoc-"):
    case Id("xgv-"):
    case Id("xpr-"):
    case Id("xgr-"):
    case Id("skin"):
    case Id("aupr"):
    case Id("mp3-"):
    case Id("mp7-"):
    case Id("pack"):
    case Id("oggv"):
    case Id("flac"):
    case Id("aac-"):
    case Id("rex1"):
    case Id("rex-"):
    case Id("sfnt"):
    case Id("gig-"):
    case Id("exs-"):
    case Id("timg"):
    case Id("isoi"):
    case Id("nki-"):
    case Id("qtmv"):
    case Id("avi-"):
    case Id("digv"):
    case Id("eflc"):
    case Id("mp4-"):
    case Id("jpeg"):
    case Id("wavp"):
    case Id("png-"):
    case Id("wmv-"):
    case Id("wma-"):
    case Id("mpg-"):
    case Id("appc"):
    case Id("vst3"):
    case Id("bwf-"):
    case Id("scl-"):
        return 11;
    case Id("----"):
    case Id("bmp-"):
    case Id("lang"):
    case Id("pref"):
    case Id("xsn-"):
    case Id("log-"):
    case Id("appl"):
    case Id("text"):
    case Id("pysc"):
    case Id("vstb"):
    case Id("vstp"):
    case Id("cidb"):
    case Id("fidb"):
    case Id("xml-"):
    case Id("ini-"):
    case Id("gzip"):
    case Id("wvdb"):
    case Id("dmp-"):
    case Id("lock"):
    case Id("xad-"):
    case Id("zipf"):
    case Id("json"):
    case Id("bnd-"):
    case Id("xmp-"):
    case Id("keyw"):
    case Id("upck"):
    case Id("vpak"):
        return 20;
    // Known, but placed after everything else.
    case Id("dvar"):
    case Id("dvty"):
        return kUnknownWeight;
    default:
        return -1;
    }
}

int32_t WeightOrWarn(int32_t weight, uint32_t typeId) {
    if (weight >= 0)
        return weight;
    LogUnknownTypeId(typeId);
    return kUnknownWeight;
}

} // namespace

uint32_t GetCategoryFlags(uint32_t typeId) {
    switch (typeId) {
    case Id("midi"):
    case Id("xos-"):
    case Id("zrv-"):
    case Id("zrvb"):
    case Id("pack"):
    case Id("sfnt"):
    case Id("gig-"):
    case Id("exs-"):
    case Id("timg"):
    case Id("isoi"):
    case Id("nki-"):
    case Id("appc"):
    case Id("scl-"):
        return 0x0001;
    case Id("xoc-"):
        return 0x0002;
    case Id("wav-"):
    case Id("aiff"):
    case Id("xms-"):
    case Id("sd2-"):
    case Id("mp7-"):
    case Id("eflc"):
    case Id("wavp"):
    case Id("bwf-"):
        return 0x0004;
    case Id("xgv-"):
        return 0x0008;
    case Id("xvp-"):
        return 0x0010;
    case Id("xpr-"):
    case Id("xgr-"):
        return 0x0020;
    case Id("qtmv"):
    case Id("avi-"):
    case Id("digv"):
    case Id("mp4-"):
    case Id("wmv-"):
    case Id("mpg-"):
        return 0x0040;
    case Id("rex1"):
    case Id("rex-"):
        return 0x0080;
    case Id("dfld"):
        return 0x0100;
    case Id("fldr"):
    case Id("pfld"):
    case Id("lfld"):
    case Id("back"):
    case Id("tmpl"):
        return 0x0200;
    case Id("jpeg"):
    case Id("png-"):
        return 0x0400;
    case Id("mp3-"):
    case Id("oggv"):
    case Id("flac"):
        return 0x0800;
    case Id("wma-"):
        return 0x1000;
    case Id("aac-"):
        return 0x2000;
    case Id("aupr"):
    case Id("vst3"):
        return 0x4000;
    case Id("plug"):
        return 0x8000;
    case Id("----"):
    case Id("pcx-"):
    case Id("bmp-"):
    case Id("tiff"):
    case Id("lang"):
    case Id("pref"):
    case Id("xsn-"):
    case Id("log-"):
    case Id("appl"):
    case Id("skin"):
    case Id("text"):
    case Id("pysc"):
    case Id("vstb"):
    case Id("vstp"):
    case Id("cidb"):
    case Id("fidb"):
    case Id("xml-"):
    case Id("ini-"):
    case Id("gzip"):
    case Id("wvdb"):
    case Id("dmp-"):
    case Id("lock"):
    case Id("xad-"):
    case Id("zipf"):
    case Id("json"):
    case Id("bnd-"):
    case Id("xmp-"):
    case Id("keyw"):
    case Id("upck"):
    case Id("vpak"):
        return 0;
    default:
        // 'dvar' and 'dvty' too: no file is ever stored with them.
        LogUnknownTypeId(typeId);
        return 0;
    }
}

int32_t GetSortingWeight(uint32_t typeId) { return WeightOrWarn(DefaultWeight(typeId), typeId); }

int32_t GetSortingWeightForDrumsLabel(uint32_t typeId, uint32_t subtype) {
    switch (typeId) {
    case Id("xvp-"):
        return 11;
    case Id("plug"):
        return 14;
    case Id("xgr-"):
        return subtype == Id("drdp") ? 7 : 11;
    case Id("dfld"):
        return subtype == Id("drdp") ? 6 : 8;
    default:
        return WeightOrWarn(DefaultWeight(typeId), typeId);
    }
}

int32_t GetSortingWeightForVexaLabel(uint32_t typeId, uint32_t subtype) {
    switch (typeId) {
    case Id("xvp-"):
        return 7;
    case Id("plug"):
        return 14;
    case Id("dfld"):
        return subtype == Id("vxSD") ? 7 : 8;
    default:
        return WeightOrWarn(DefaultWeight(typeId), typeId);
    }
}

const char *GetDisplayShortName(uint32_t typeId, uint32_t subtype, int32_t deviceArchitecture) {
    switch (typeId) {
    case Id("----"):
        return "---";
    case Id("wav-"):
        return "Wave";
    case Id("aiff"):
        return "AIFF";
    case Id("xms-"):
        return "Xms";
    case Id("sd2-"):
        return "SD2";
    case Id("midi"):
        return "MIDI";
    case Id("pcx-"):
        return "PCX";
    case Id("bmp-"):
        return "BMP";
    case Id("tiff"):
        return "TIFF";
    case Id("lang"):
        return "Lng";
    case Id("pref"):
        return "Prefs";
    case Id("xos-"):
        return subtype == Id("xosB") ? "Backup Oxil Set" : "Oxil Set";
    case Id("zrv-"):
        return "Oxil Set";
    case Id("zrvb"):
        return "Oxil Set Bundle";
    case Id("xoc-"):
        if (subtype == Id("xocA"))
            return "Audio Clip";
        if (subtype == Id("xocM"))
            return "MIDI Clip";
        return "Clip";
    case Id("xgv-"):
        return "Groove";
    case Id("xpr-"):
        return "Device Preset";
    case Id("xgr-"):
        return "Rack Preset";
    case Id("xsn-"):
        return "Xsn";
    case Id("log-"):
        return "Log";
    case Id("appl"):
        return "Application";
    case Id("skin"):
        return "Theme";
    case Id("text"):
        return "Text";
    case Id("pysc"):
        return "Script";
    case Id("vstb"):
        return "VST Bank";
    case Id("vstp"):
        return "VST Program";
    case Id("aupr"):
        return "AU Preset";
    case Id("mp3-"):
        return "MP3";
    case Id("mp7-"):
        return "Mp7";
    case Id("cidb"):
        return "Index";
    case Id("fidb"):
        return "Db";
    case Id("pack"):
        return "Oxil Pack";
    case Id("oggv"):
        return "Ogg";
    case Id("flac"):
        return "Flac";
    case Id("aac-"):
        return "MPEG4";
    case Id("rex1"):
    case Id("rex-"):
        return "Rex";
    case Id("xml-"):
        return "XML";
    case Id("ini-"):
        return "INI";
    case Id("sfnt"):
        return "SF";
    case Id("gig-"):
        return "Giga";
    case Id("exs-"):
        return "EXS";
    case Id("timg"):
        return "Toast";
    case Id("isoi"):
        return "ISO Image";
    case Id("nki-"):
        return "Nki";
    case Id("qtmv"):
        return "Mov";
    case Id("avi-"):
        return "AVI";
    case Id("digv"):
        return "DV";
    case Id("eflc"):
        return "EFlac";
    case Id("mp4-"):
        return "MPEG4";
    case Id("jpeg"):
        return "JPEG";
    case Id("xvp-"):
        if (subtype == Id("vxMG"))
            return "Vexa MIDI Generator";
        if (subtype == Id("vxMT"))
            return "Vexa MIDI Transformation";
        return "Vexa Device";
    case Id("gzip"):
        return "GZip";
    case Id("wavp"):
        return "WavPack";
    case Id("wvdb"):
        return "ARD";
    case Id("png-"):
        return "PNG";
    case Id("dmp-"):
        return "Dmp";
    case Id("lock"):
        return "Lock";
    case Id("wmv-"):
        return "WMV";
    case Id("wma-"):
        return "WMA";
    case Id("mpg-"):
        return "MPEG";
    case Id("xad-"):
        return "Audio Dump";
    case Id("appc"):
        return "PluginConfig";
    case Id("zipf"):
        return "ZIP";
    case Id("json"):
        return "JSON";
    case Id("bnd-"):
        return "Band";
    case Id("xmp-"):
        return "XMP";
    case Id("vst3"):
        return "VST3 Preset";
    case Id("bwf-"):
        return "BWave";
    case Id("scl-"):
        return "Scala";
    case Id("fldr"):
        return "Folder";
    case Id("pfld"):
        return "Project";
    case Id("dfld"):
        return "Device";
    case Id("lfld"):
    case Id("vpak"):
    case Id("upck"):
        return "OxilPack";
    case Id("back"):
        return "Backup Folder";
    case Id("tmpl"):
        return "Templates";
    case Id("keyw"):
        return "Keyword";
    case Id("plug"):
        switch (deviceArchitecture) {
        case kDeviceArchNative:
            return "Device";
        case kDeviceArchVexa:
            return "Vexa Device";
        case kDeviceArchAuV2:
            return "AUv2";
        case kDeviceArchVst2:
            return "VST";
        case kDeviceArchVst3:
            return "VST3";
        case kDeviceArchAuV3:
            return "AUv3";
        default:
            return "Plugin";
        }
    case Id("dvar"):
    case Id("dvty"):
        return "";
    default:
        LogUnknownTypeId(typeId);
        return "";
    }
}

} // namespace AFileTypes
