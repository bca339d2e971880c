// The document framings of ACompound::Save: the binary, text and XML forms around the root's members.
// The members themselves are written by WriteBinary, WriteText and WriteXml.

#include "document/ABinStream.h"
#include "document/AComponentData.h"
#include "document/ACompound.h"
#include "document/ATextStream.h"
#include "document/AXmlStream.h"
#include "document/DocumentSaveSettings.h"
#include "document/SCheckClassInSchema.h"
#include "document/SaveRefusals.h"
#include "document/TClassDescription.h"
#include "document/TClassSet.h"
#include "document/TClassTable.h"
#include "document/TDocumentSchema.h"
#include "document/VersionStepQueries.h"

#include "appenv/Messages.h"
#include "appenv/TApplicationInfo.h"
#include "diagnostics/log_line.h"
#include "shared/base/RegisteredTexts.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint8_t kBinaryFormatVersion = 0x05;
constexpr std::uint8_t kLittleEndianMagic[4] = {0xD7, 0x4C, 0x56, 0x78};
constexpr std::uint8_t kBigEndianMagic[4] = {0xD7, 0x4C, 0x12, 0x34};
constexpr std::int32_t kXmlMajorVersion = 5;

void WriteClassTableEntry(ABinStream &stream, const TClassTableEntry &entry) {
    stream.Write(entry.mId);
    if (entry.mKind != 0) {
        stream.Write(static_cast<int>(entry.mKind));
        return;
    }
    stream.Write(static_cast<int>(entry.mMembers.size()));
    for (const TClassTableMember &member : entry.mMembers) {
        stream.Write(member.mName);
        stream.Write(member.mType);
    }
}

// The newest version step that names a class of the document; 0 when none does.
std::int32_t VersionStampOf(const TClassTable &table) {
    TClassSet classes;
    for (const TClassTableEntry &entry : table.Entries())
        classes.mNames.Insert(entry.mId.Name(), true);
    return NDocumentVersions::SNewestVersionFor(classes);
}

// Format 3 writes the tag in the text's UTF-16 byte order, formats 1 and 2 as bytes that name the
// byte order the document was meant for.
void WriteTextHeaderTag(AStreamDevice &device, std::int32_t format, std::int32_t byteOrder) {
    if (format != 3) {
        device.Write(byteOrder == 0 ? "#05I" : "#05M", 4);
        return;
    }
    for (const char unit : {'#', '0', '5'}) {
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(byteOrder == 0 ? unit : 0),
                                       static_cast<std::uint8_t>(byteOrder == 0 ? 0 : unit)};
        device.Write(bytes, 2);
    }
}

void ReportClassesMissingFromSchema() {
    std::vector<TString> &missing = SClassesMissingFromSchema();
    if (missing.empty())
        return;
    // Reported in name order, whatever order the writers met the classes in.
    std::sort(missing.begin(), missing.end());
    zorvant::logging::openErrorLine() << "Schema: *** Schema error! ***";
    for (const TString &name : missing)
        zorvant::logging::openErrorLine() << "Schema: " << name.ToStdString();
    missing.clear();
    SMessageBox(kPlainMessage, NTexts::ACompound::sErrorClassesMissingFromSchema, TString());
}

} // namespace

void ACompound::SaveBinStream(const TPtr<AStreamDevice> &device, std::int32_t byteOrder, bool skipPrepare) {
    device->BeginWriteBuffer(0);
    device->Write(byteOrder == 0 ? kLittleEndianMagic : kBigEndianMagic, 4);
    device->Write(&kBinaryFormatVersion, 1);
    TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(device), byteOrder == 0 ? 0 : 1));
    if (!skipPrepare)
        PrepareForSave(device.Get());
    TClassTable classTable;
    AddToClassTable(classTable);
    stream->Write(static_cast<int>(VersionStampOf(classTable)));
    stream->Write(ClassDescription()->ClassId());
    stream->Write(static_cast<int>(classTable.Entries().size()));
    for (const TClassTableEntry &entry : classTable.Entries())
        WriteClassTableEntry(*stream, entry);
    WriteBinary(*stream);
    device->EndWriteBuffer();
}

void ACompound::SaveTextStream(const TPtr<AStreamDevice> &device, std::int32_t format, std::int32_t byteOrder,
                               bool skipPrepare) {
    TPtr<ATextStream> stream(new ATextStream);
    stream->SetDevice(device);
    if (format == 3) {
        stream->SetUtf16(byteOrder != 0);
        stream->WriteByteOrderMark();
    } else {
        stream->SetUtf8();
    }
    stream->SetWriteIds(format != 2);
    if (!skipPrepare)
        PrepareForSave(device.Get());
    stream->WriteText(TString("Zorvant"));
    WriteTextHeaderTag(*device, format, byteOrder);
    stream->WriteNewline();
    stream->WriteNewline();
    stream->WriteIndentedClassId(ClassDescription()->ClassId());
    // A list writes its next id straight after what comes before it: " =" in a member line, but
    // after the root's class id it would run into the class name, and the document would not read.
    if (ModelKind() == NClassKind::kList && stream->WriteIds())
        stream->WriteSeparator();
    WriteText(*stream);
    stream->WriteNewline();
}

void ACompound::SaveXmlStream(const TPtr<AStreamDevice> &device, std::int32_t compressionLevel, bool skipPrepare) {
    const TDocumentSchema *schema = SCurrentSchema();
    // An XML document names the schema it was written under; without its numbers it could not be read.
    if (schema == nullptr || schema->ChangeCount() == INT32_MIN)
        FatalError(u"ACompound::SaveXmlStream");
    // The document element names a compound class of the schema; a list there would not read back.
    if (ModelKind() == NClassKind::kList)
        SThrowSaveRefusal(*this, TString(), TString("Lists are not supported as XML documents"));
    device->BeginWriteBuffer(SXmlGzipCompression(compressionLevel));
    SClassesMissingFromSchema().clear();
    SCheckClassInSchema(*ClassDescription());

    TPtr<AXmlStream> stream(new AXmlStream);
    stream->SetDevice(device);
    if (!skipPrepare)
        PrepareForSave(device.Get());
    stream->WriteDeclaration();
    stream->BeginElement(TString("Zorvant"));
    stream->WriteAttribute("MajorVersion", TString::FromInt(kXmlMajorVersion));
    stream->WriteAttribute("MinorVersion", SDocumentMinorVersion());
    if (schema->ChangeCount() > 0)
        stream->WriteAttribute("SchemaChangeCount", TString::FromInt(schema->ChangeCount()));
    TString creator("Zorvant ");
    creator += TString::FromUtf8(SNameAndBuild());
    stream->WriteAttribute("Creator", creator);
    stream->WriteAttribute("Revision", TString::FromUtf8(SRevision()));
    stream->BeginElement(SXmlElementName(*this));
    WriteXml(*stream);
    stream->EndElement();
    stream->EndElement();
    stream->NewlineAndReset();
    device->EndWriteBuffer();

    ReportClassesMissingFromSchema();
}
