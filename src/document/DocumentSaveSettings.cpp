/*
 * Works out three values for a save, each with its own fallback, from the running program's
 * version, its debug options and a compound's descriptions.
 */
#include "document/DocumentSaveSettings.h"

#include "appenv/DebugOptions.h"
#include "appenv/TApplicationInfo.h"
#include "document/ACompound.h"
#include "document/TClassDescription.h"
#include "document/VersionStepQueries.h"

#include <algorithm>

namespace {

constexpr std::int32_t kDefaultXmlGzipLevel = 6;

} // namespace

TString SDocumentMinorVersion() {
    TString version = TString::FromUtf8(SVersionText());
    version += u"_";
    version += TString::FromInt(NDocumentVersions::SCurrentDocumentVersion());
    return version;
}

std::int32_t SXmlGzipCompression(std::int32_t level) {
    // Only the option's value is clamped below; an explicit level goes back unchanged, 0 included.
    if (level != -1)
        return level;
    const TDebugOptionEntry *option = SFindCurrentDebugOption("XmlGzipCompression");
    if (option == nullptr)
        return kDefaultXmlGzipLevel;
    // An option value of 12 gives 9, and -3 gives 0.
    return std::clamp(SDebugOptionInt(*option, kDefaultXmlGzipLevel), 0, 9);
}

TString SXmlElementName(const ACompound &compound) {
    const TString &xmlName = compound.MemberDescription()->XmlName();
    return xmlName.IsEmpty() ? compound.ClassDescription()->ClassId().Name() : xmlName;
}
