// Writes the seed corpus of every fuzz target into a folder named after the target below the folder
// given, with the project's own writers: documents saved by ACompound::Save in every form and byte
// order, stored values written by the binary stream, the current schema as its writer writes it,
// XML written by TXmlWriter, the host link's frames by their encoders and device ids by their
// builder. The preset files follow the published layout, as the preset reader's tests build them.

#include "FuzzClasses.h"
#include "FuzzSupport.h"
#include "document/ABinStream.h"
#include "document/AFileRef.h"
#include "document/ATestCompound.h"
#include "document/AXmlStream.h"
#include "document/BaseTypes.h"
#include "document/LGrowingMemory.h"
#include "document/TAListIterationStrategy.h"
#include "document/TXmlWriter.h"
#include "library/device_id.h"
#include "scanner/ipc_wire_format.h"
#include "scanner/plugin_crash_record.h"
#include "shared/string/uri_utils.h"

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace fuzzing;

namespace {

// Set by main before the first Put, which builds its paths on it.
std::filesystem::path gRoot;

// A target's folder is emptied the first time a run writes into it, so no seed of an earlier run stays.
void Put(const char *target, const std::string &name, const std::string &bytes) {
    static std::set<std::string> written;
    const std::filesystem::path folder = gRoot / target;
    // insert reports true only for a target's first seed. Several writers share a folder, such as
    // xml_reader_fuzzer, so emptying it on a later call would delete seeds of this same run.
    if (written.insert(target).second)
        std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

std::string BytesOf(const LGrowingMemory &device) { return std::string(device.Bytes().begin(), device.Bytes().end()); }

// A document the writer wrote must read back: a seed that its reader refuses is a finding, not bad
// input, and the run traps on it (SReadBack).
std::string Saved(ACompound &compound, std::int32_t format, std::int32_t byteOrder) {
    const TPtr<LGrowingMemory> device = LGrowingMemory::Create();
    device->Open(AStreamDevice::kOpenWrite);
    // The last argument is false here and true in SSaved, so seeds go through the save preparation
    // that SSaved leaves out.
    compound.Save(TPtr<AStreamDevice>(device.Get()), format, 0, byteOrder, false);
    std::string bytes = BytesOf(*device);
    SReadBack(compound, bytes, format);
    return bytes;
}

// A document seed of one form's target, and a seed of the target of the three forms.
void PutDocument(const char *target, const std::string &name, const std::string &bytes) {
    Put(target, name, bytes);
    // The part before the first underscore becomes a prefix: record for binary_document_fuzzer is
    // stored as binary-record. Without it the file-ref seeds of the three forms would overwrite
    // each other in the shared folder.
    Put("document_forms_fuzzer", std::string(target).substr(0, std::string(target).find('_')) + "-" + name, bytes);
}

// Callers name T where a plain list of numbers would otherwise be taken as int, as with the signed
// char array.
template <class T> TArray<T> ArrayOf(std::initializer_list<T> values) {
    return TArray<T>(values.begin(), static_cast<std::int32_t>(values.size()));
}

TPtr<AFuzzItem> Item(int value, const char *label) {
    TPtr<AFuzzItem> item = AFuzzItem::Create();
    item->mValue = value;
    item->mLabel = TString(label);
    return item;
}

// The null position stands for the end of the list, so elements keep the order of the calls.
void Append(AListBase &list, const TPtr<ACompound> &element) {
    TAListIterationStrategy::Instance().InsertBefore(list, nullptr, element);
}

// Every member set, with texts that need every escape of the three forms; the binary and text forms
// also hold a list directly in the list, which XML cannot.
TPtr<AFuzzRecord> FilledRecord(bool withNestedList = true) {
    TPtr<AFuzzRecord> record = AFuzzRecord::Create();
    record->mFlag = true;
    record->mCount = -7;
    // More digits than a six-digit print would keep, so a text form that rounds too early changes
    // the value.
    record->mLevel = 1.2345678f;
    record->mLetter = u'\u00e9';
    // Holds both line break characters and U+2028, quotes, a backslash and the marks { } ; = % #,
    // and ends in a euro sign, which lies outside Latin-1.
    record->mName = TString(u"a \"q\" \\ {x}; =\n\r\u2028 %#x\u20ac");
    record->mWhere = {3, -4};
    record->mBox = {1, 2, 3, 4};
    record->mRatio = 0.1;
    // Does not fit in 32 bits, so a reader or writer that drops the upper half is noticed.
    record->mBig = -9000000000LL;
    record->mKind.SetName(TString("Int"));
    // The arrays from here on hold values at the edges of their types, such as 255, 0xFFFF and the
    // largest int and float. 0x1234 has two different bytes, so a wrong byte swap shows.
    record->mBytes = ArrayOf<signed char>({-1, 0, 1});
    record->mOctets = ArrayOf<unsigned char>({0, 127, 255});
    record->mShorts = ArrayOf<short>({-2, 0x1234});
    record->mUnits = ArrayOf<unsigned short>({0xFFFF, 1});
    record->mInts = ArrayOf<int>({1, -1, 0x7FFFFFFF});
    record->mWords = ArrayOf<unsigned int>({0xFFFFFFFFu, 2});
    record->mLevels = ArrayOf<float>({0.5f, FLT_MAX});
    record->mBits = ArrayOf<bool>({true, false, true});
    record->mSkipped = 11;
    record->Item().mValue = 5;
    record->Item().mLabel = TString("inner");
    Append(record->Items(), Item(1, "one"));
    Append(record->Items(), Item(2, "two"));
    // Without the nested list the record ends with two items, which is the shape the XML seeds
    // need.
    if (!withNestedList)
        return record;
    const TPtr<AFuzzItems> nested = AFuzzItems::Create();
    Append(*nested, Item(3, "three"));
    Append(record->Items(), nested);
    return record;
}

TPtr<AFuzzArchive> FilledArchive() {
    TPtr<AFuzzArchive> archive = AFuzzArchive::Create();
    // The record comes with its nested list, so the archive can be saved in formats 0 to 3 but not
    // as XML.
    archive->Record().AssignFrom(*FilledRecord(), true);
    archive->Blob().mChunks = {ArrayOf<unsigned char>({1, 2, 3, 4}), ArrayOf<unsigned char>({5, 6})};
    return archive;
}

// A binary document written value by value: a class table with an array class of packed items, one
// of strings, and a compound holding both; then its body.
std::string ArrayDocument() {
    // The layout here has to follow SReadBinaryDocument by hand: magic, version byte, stamp, root
    // class id, then the class table. A change to that reader's framing needs the same change
    // here.
    const TPtr<LGrowingMemory> device = LGrowingMemory::Create();
    device->Open(AStreamDevice::kOpenWrite);
    const std::uint8_t head[5] = {0xD7, 0x4C, 0x56, 0x78, 0x05};
    device->Write(head, 5);
    // Swap 0 matches the little-endian magic just written; with the other magic it would have to
    // be 1.
    const TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(device.Get()), 0));
    const TClassId holder(TString("Holder"));
    const TClassId items(TString("ItemArray"));
    const TClassId texts(TString("TextArray"));
    const TClassId item(TString("FuzzItem"));
    stream->Write(0);
    stream->Write(holder);
    // Four entries follow: Holder, ItemArray, TextArray and FuzzItem. The count must match them,
    // or the reader takes body bytes for table entries or the reverse.
    stream->Write(4);
    stream->Write(holder);
    stream->Write(2);
    stream->Write(TString("Items"));
    stream->Write(items);
    stream->Write(TString("Texts"));
    stream->Write(texts);
    stream->Write(items);
    // A negative number stands where a member count would, so no members follow for this class,
    // nor for TextArray below.
    stream->Write(-3);
    stream->Write(texts);
    stream->Write(-3);
    stream->Write(item);
    stream->Write(2);
    stream->Write(TString("Value"));
    stream->Write(SBaseTypeClassId<int>());
    stream->Write(TString("Label"));
    stream->Write(SBaseTypeClassId<TString>());
    // The body begins here with Holder's first member: the item count, then the element class once
    // for the whole array.
    stream->Write(2);
    stream->Write(item);
    for (const int value : {7, 8}) {
        // Items are packed: just the value and the label in the order of FuzzItem's table entry,
        // with no name or class id of their own.
        stream->Write(value);
        stream->Write(TString("x"));
    }
    // The second member has the same shape: two elements, the string class id once, then the
    // strings.
    stream->Write(2);
    stream->Write(SBaseTypeClassId<TString>());
    stream->Write(TString("first"));
    stream->Write(TString("second"));
    return BytesOf(*device);
}

// A document whose root is a base value, as the node reader reads any stored value.
std::string BaseValueDocument(const TClassId &type, const void *value) {
    const TPtr<LGrowingMemory> device = LGrowingMemory::Create();
    device->Open(AStreamDevice::kOpenWrite);
    const std::uint8_t head[5] = {0xD7, 0x4C, 0x56, 0x78, 0x05};
    device->Write(head, 5);
    const TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(device.Get()), 0));
    stream->Write(0);
    stream->Write(type);
    // The class table is empty, since the root is a base type that needs no entry.
    stream->Write(0);
    // The value arrives as an untyped pointer, so the type passed must be that of the object
    // behind it; the compiler cannot check the pair.
    stream->WriteValue(value, type);
    return BytesOf(*device);
}

void WriteDocumentSeeds() {
    const TPtr<AFuzzArchive> archive = FilledArchive();
    const TPtr<AFuzzRecord> record = FilledRecord();
    const TPtr<ATestCompound> test = ATestCompound::Create();
    // Backslashes and angle brackets make both the text and the XML form escape something.
    test->mDir = TString("C:\\Songs\\<one>");
    const TPtr<AFileRef> fileRef = AFileRef::Create();
    fileRef->mPath = TString("/samples/kick.wav");
    fileRef->mOriginalFileSize = 123456;
    const TPtr<AFuzzItems> items = AFuzzItems::Create();
    Append(*items, Item(4, "four"));

    // Gives archive-le and archive-be for the binary form, and archive-utf16le and archive-utf16be
    // for the text form.
    for (const std::int32_t byteOrder : {0, 1}) {
        const std::string order = byteOrder == 0 ? "le" : "be";
        PutDocument("binary_document_fuzzer", "archive-" + order, Saved(*archive, 0, byteOrder));
        PutDocument("text_document_fuzzer", "archive-utf16" + order, Saved(*archive, 3, byteOrder));
    }
    PutDocument("binary_document_fuzzer", "record", Saved(*record, 0, 0));
    PutDocument("binary_document_fuzzer", "test-compound", Saved(*test, 0, 0));
    // Saved in the other byte order than the seeds around it, so a small document covers the
    // swapped path too.
    PutDocument("binary_document_fuzzer", "file-ref", Saved(*fileRef, 0, 1));
    PutDocument("binary_document_fuzzer", "list", Saved(*items, 0, 0));
    PutDocument("binary_document_fuzzer", "arrays", ArrayDocument());
    const TString text("text");
    const int number = 42;
    PutDocument("binary_document_fuzzer", "string-root", BaseValueDocument(SBaseTypeClassId<TString>(), &text));
    PutDocument("binary_document_fuzzer", "int-root", BaseValueDocument(SBaseTypeClassId<int>(), &number));
    const TArray<int> numbers = ArrayOf<int>({1, 2, 3});
    PutDocument("binary_document_fuzzer", "array-root", BaseValueDocument(SBaseTypeClassId<TArray<int>>(), &numbers));

    PutDocument("text_document_fuzzer", "archive", Saved(*archive, 1, 0));
    // Format 2 is the one whose ids are numbered anew on reading, as the three-form target expects
    // of it.
    PutDocument("text_document_fuzzer", "archive-without-ids", Saved(*archive, 2, 1));
    PutDocument("text_document_fuzzer", "test-compound", Saved(*test, 1, 0));
    PutDocument("text_document_fuzzer", "file-ref", Saved(*fileRef, 1, 0));

    const TPtr<AFuzzRecord> xmlRecord = FilledRecord(false);
    PutDocument("xml_document_fuzzer", "record", Saved(*xmlRecord, 4, 0));
    PutDocument("xml_document_fuzzer", "test-compound", Saved(*test, 4, 0));
    PutDocument("xml_document_fuzzer", "file-ref", Saved(*fileRef, 4, 0));
    // Put, not PutDocument: the forms folder already has these bytes as xml-record, the very name
    // PutDocument would build again.
    Put("xml_reader_fuzzer", "record", Saved(*xmlRecord, 4, 0));
    PutDocument("text_document_fuzzer", "list", Saved(*items, 1, 0));
}

std::string WrittenXml() {
    const TPtr<LGrowingMemory> device = LGrowingMemory::Create();
    device->Open(AStreamDevice::kOpenWrite);
    const TPtr<TXmlWriter> writer(new TXmlWriter(TPtr<AStreamDevice>(device.Get())));
    writer->SetDoctype("r", "", "r.dtd");
    writer->ProcessingInstruction("style", "type=\"x\"");
    writer->StartElement("r");
    // Holds both kinds of quote, angle brackets, an ampersand, a tab and a line break, so no
    // choice of quote alone avoids escaping.
    writer->Attribute("a", "it's <1> & \"2\"\t\n");
    // XML allows neither two hyphens in a row inside a comment nor a hyphen at its end, so the
    // writer has to deal with both.
    writer->Comment("a -- comment -");
    // XML does not allow ]]> in plain text, so the writer must handle it as well as the ampersand
    // and the brackets.
    writer->Text("text & <markup> ]]> \r\n");
    writer->StartCData();
    // The ]]> inside would end the section early, and the two brackets at the end stand right
    // before the closing mark.
    writer->Text("<![CDATA[ ]]> & ]]");
    writer->EndCData();
    writer->EmptyElement("e");
    writer->EntityReference("amp");
    writer->StartElement(u"\u00e9l\u00e9ment");
    // One character beyond 16 bits, which UTF-16 stores as a surrogate pair.
    writer->Text(TString(u"\U0001F600"));
    // Closes the accented element and the next call closes r; EmptyElement needs no end of its
    // own.
    writer->EndElement();
    writer->EndElement();
    return BytesOf(*device);
}

// Used three ways: as plain XML, as the Info chunk of a preset, and on its own as input to the
// preset reader.
const char *const kMetaInfo = R"(<?xml version="1.0" encoding="utf-8"?>
<MetaInfo>
	<Attribute id="PlugInCategory" value="Instrument|Synth" type="string" flags="writeProtected"/>
	<Attribute id="PlugInName" value="Zrv Synth" type="string"/>
	<Attribute id="PlugInVendor" value="Zrv" type="string"/>
</MetaInfo>
)";

// Appends the lowest byte first whatever the host's order: 0x1234 with size 4 gives 34 12 00 00.
// The size must not exceed 8, since a shift by 64 bits is undefined.
void PutInt(std::string &bytes, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Header, the chunks' data, then the chunk list, as the SDK's writer lays a preset out.
std::string Preset(const std::vector<std::pair<std::string, std::string>> &chunks) {
    std::string bytes = "VST3";
    PutInt(bytes, 1, 4);
    bytes += "0123456789ABCDEF0011223344556677";
    const std::size_t listOffsetAt = bytes.size();
    // Eight bytes are reserved at offset 40, after 4 + 4 + 32 bytes, because the list's place is
    // known only once the chunks are written. The first chunk therefore starts at 48.
    PutInt(bytes, 0, 8);
    std::vector<std::uint64_t> offsets;
    for (const auto &chunk : chunks) {
        // Taken before the data is added, so it is the chunk's start. With abcd and efgh the
        // offsets are 48 and 52, and the list begins at 56.
        offsets.push_back(bytes.size());
        bytes += chunk.second;
    }
    const std::uint64_t listOffset = bytes.size();
    bytes += "List";
    PutInt(bytes, chunks.size(), 4);
    // An entry is the id, the offset and the size, 20 bytes for a four-character id. The id is
    // written without a length, so callers must pass exactly four characters.
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        bytes += chunks[i].first;
        PutInt(bytes, offsets[i], 8);
        PutInt(bytes, chunks[i].second.size(), 8);
    }
    std::string offset;
    PutInt(offset, listOffset, 8);
    // Replaces eight bytes with eight, so the offsets already stored in the list stay right.
    bytes.replace(listOffsetAt, 8, offset);
    return bytes;
}

void WriteXmlSeeds() {
    Put("xml_reader_fuzzer", "written", WrittenXml());
    Put("xml_reader_fuzzer", "meta-info", kMetaInfo);
    Put("schema_fuzzer", "current", SCurrentSchemaText());
    Put("xml_reader_fuzzer", "schema", SCurrentSchemaText());
    // The older form of the root, with names of their own for a class and a member.
    Put("schema_fuzzer", "older",
        "<ZorvantSchema Version=\"4\" TranslatorCount=\"2\">\n<Song InternalName=\"Track\">\n"
        "<Gain Class=\"Float\" Type=\"-4\" InternalName=\"Volume\"/>\n<Slots.2 Class=\"Int\" Type=\"-4\"/>\n"
        "<Clips Class=\"Clip\" Type=\"-3\" ArrayTranslator=\"Clip\"/>\n<Items Class=\"Items\" Type=\"-1\"/>\n"
        "</Song>\n</ZorvantSchema>\n");
    Put("vst3_preset_fuzzer", "instrument", Preset({{"Comp", std::string(16, '\x01')}, {"Info", kMetaInfo}}));
    // The smallest useful layout: two chunks of four bytes and no Info chunk.
    Put("vst3_preset_fuzzer", "component-only", Preset({{"Comp", "abcd"}, {"Cont", "efgh"}}));
    Put("vst3_preset_fuzzer", "meta-info", kMetaInfo);
}

void WriteHostLinkSeeds() {
    using namespace NNanoMsgIPCChannel;
    // The length is given because a literal holding only a zero character would make an empty
    // string.
    Put("ipc_frame_fuzzer", "sync", std::string(1, '\0'));
    for (const std::uint8_t kind : {1, 2, 3})
        Put("ipc_frame_fuzzer", "control-" + std::to_string(kind), std::string(1, static_cast<char>(kind)));
    const auto frame = [](const char *name, const char16_t *body) {
        // Two layers: the name and body are encoded first, and the result becomes the payload of
        // the outer message.
        const TBytes bytes = SEncodeMessage(kPayloadKind, SEncodeNamedMessage(TString(name), TString(body)));
        return std::string(bytes.begin(), bytes.end());
    };
    Put("ipc_frame_fuzzer", "update", frame("update", u"{\"total\":12,\"current\":3}"));
    Put("ipc_frame_fuzzer", "current-plugin", frame("current-plugin", u"{\"path\":\"/usr/lib/vst/z\u00e9.so\"}"));
    Put("ipc_frame_fuzzer", "scan-done", frame("scan", u"done"));
}

void WritePluginCrashRecordSeeds() {
    std::string records;
    for (const NPlugins::TModuleCrash &crash :
         {NPlugins::TModuleCrash{12, 15, 0}, NPlugins::TModuleCrash{7, 7, 4}, NPlugins::TModuleCrash{3, 0, 0}}) {
        char line[NPlugins::kPluginCrashRecordLineSize];
        // The formatter's result is the length to append, so the line needs no terminator.
        records.append(line, NPlugins::SFormatPluginCrashRecord(crash, line));
    }
    Put("plugin_crash_record_fuzzer", "records", records);
    // A line with a field missing, a negative number, a number one above the largest 32-bit int,
    // extra spaces, and a last line without a line break.
    Put("plugin_crash_record_fuzzer", "odd-lines", "12 15\n-1 2 0\n5 6 3\n2147483648 1 0\n 9  9 4 \n8 0 0");
    // This seed and the next are file names, not records.
    Put("plugin_crash_record_fuzzer", "numbered-name", "lib.db-plugin-crash.txt.4242.7");
    Put("plugin_crash_record_fuzzer", "write-back-name", "lib.db-plugin-crash.txt.4242.tmp");
}

void WriteUriSeeds() {
    namespace ol = zorvant::oxil_library;
    Put("uri_fuzzer", "instrument",
        ol::makeDeviceId("vst3", "01234567-89ab-cdef-0011-223344556677", ol::kInstrumentDeviceType, "Zrv Synth"));
    Put("uri_fuzzer", "effect", ol::makeDeviceId("vst", "Dragonfly Hall", ol::kAudioEffectDeviceType, ""));
    zorvant::string::UriParts parts;
    parts.set_scheme("zrv");
    parts.mHasAuthority = true;
    parts.mAuthority = "user@host:8080";
    // The space and the question mark need escaping; left as it is, the question mark would start
    // the query too early.
    parts.set_path("/a b/c?d");
    parts.add_query_parameter("k", "v=w");
    parts.add_query_parameter("empty", "");
    parts.mFragment = "frag";
    Put("uri_fuzzer", "built", parts.to_string());
    // One good escape, %41 for A, one with letters that are not hex digits, and a percent sign
    // with nothing after it.
    Put("uri_fuzzer", "percent", "http://h/%41%zz?%");
}

// The first byte is the length of the id text; the child name follows it.
void WriteBrowserIdSeeds() {
    // The length has to fit in one byte, so the id text may have at most 255 characters. For
    // query:Sounds the first byte is 12, and the target splits the rest there, leaving Bass as the
    // name.
    const auto seed = [](const std::string &text, const std::string &child) {
        return std::string(1, static_cast<char>(text.size())) + text + child;
    };
    Put("browser_id_fuzzer", "place", seed("query:Sounds", "Bass"));
    // The fragment decodes to Bass Guitar:Sub, so after the append the target expects Bass
    // Guitar:Sub:Fx.
    Put("browser_id_fuzzer", "relative", seed("query:Sounds#Bass%20Guitar:Sub", "Fx"));
    Put("browser_id_fuzzer", "empty-fragment", seed("userfolder:Mine#", "A"));
    // The escape is cut off after one digit, for the case where decoding the fragment fails.
    Put("browser_id_fuzzer", "bad-escape", seed("view:X-Plugins#%4", "A"));
    Put("browser_id_fuzzer", "authority", seed("view://host/x", "A"));
}

void WriteUserKeywordsSeeds() {
    // Also holds a line with a leading space, an empty line and a lone separator.
    Put("user_keywords_file_fuzzer", "lines", "Genre\nGenre|Techno\n x\n\n|\nMood|Dark\n");
    // A UTF-8 byte-order mark, then lines ended by CR LF, CR, U+2028, U+2029 and LF in turn. The
    // literal is split because a hex escape takes in every hex digit after it, so A or D would
    // become part of it.
    Put("user_keywords_file_fuzzer", "breaks",
        "\xEF\xBB\xBF"
        "A\r\nA|B\rC\xE2\x80\xA8"
        "D|E\xE2\x80\xA9||\n");
}

} // namespace

int main(int argc, char **argv) {
    // Checked before anything is written, so a wrong call leaves the disk untouched.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    gRoot = argv[1];
    // Must come before the writers, since Saved reads each document back through the class
    // registry and the schema text needs its numbers.
    SStartDocuments();
    WriteDocumentSeeds();
    WriteXmlSeeds();
    WriteHostLinkSeeds();
    WritePluginCrashRecordSeeds();
    WriteUriSeeds();
    WriteBrowserIdSeeds();
    WriteUserKeywordsSeeds();
    return 0;
}
