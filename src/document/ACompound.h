#pragma once
// ACompound: the base of every concrete document object. A compound never serialises itself in
// hand-written code: its class registers member definitions (AComponentData) that say each member's
// name, class and place in the object, and the operations here walk them to write and read the object
// in binary, text and XML form, to fill it from a node tree, to copy it, to collect the classes a
// document uses and to prepare it for saving. A subclass adds its members, its registration and the
// five class-specific operations at the end.
//
// A member of a base type holds its plain value at its place; a member of a compound class holds an
// AMemberBase there, the glue to the member compound, which points back to its glue while it is held.
// Member places are measured from the ACompound part of the object, so ACompound is the first base of
// every subclass.

#include "document/TClassId.h"
#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"

#include <cstdint>

class ABinStream;
class AComponentData;
class AGlue;
class AStream;
class AStreamDevice;
class ATextStream;
class AXmlStream;
class LAbstractNode;
class TClassDescription;
class TClassTable;
class TComponentIterationStrategy;
class TDocumentSchema;

class ACompound : public TForgetable {
public:
    ACompound(const ACompound &) = delete;
    ACompound &operator=(const ACompound &) = delete;
    ~ACompound() override = default;

    // The compound of the named compound member; null when the class has no such member or the member
    // holds a base-type value.
    virtual ACompound *CompoundMember(const TString &name);
    virtual ACompound *AsCompound() { return this; }
    // After the content was read, loaded (with the stream's device) or assigned (no device).
    virtual void OnEndLoadDevice(AStreamDevice *device);
    virtual void OnEndLoadDone();
    // The flags of the member definition through which this compound is held; 0 for a compound that
    // no member holds.
    virtual std::int32_t MemberFlags() const;
    // The place of the value of the member at that position of the member list; null past either end.
    virtual void *MemberAt(std::int32_t index);
    virtual void *MemberByName(const TString &name);
    virtual const TComponentIterationStrategy &IterationStrategy() const;
    // Format 0 binary, 1 to 3 text, 4 XML; other formats write nothing.
    virtual void Save(const TPtr<AStreamDevice> &device, std::int32_t format, std::int32_t xmlCompressionLevel,
                      std::int32_t byteOrder, bool skipPrepare);
    // Save, commit the device, and hand the saved file's library metadata to the library.
    virtual void SaveToDevice(const TPtr<AStreamDevice> &device, std::int32_t format, std::int32_t byteOrder,
                              bool skipPrepare);
    virtual std::uint32_t DeepSize() const;
    // Before the members are read (text: no schema; binary: the document's schema or none).
    virtual void BeginLoad(AStream &stream, const TDocumentSchema *schema);
    // Before the members are loaded from a node.
    virtual void BeginLoad(const LAbstractNode &node, AStream &stream);
    // OnEndLoadDevice, then OnEndLoadDone.
    virtual void EndLoad(AStreamDevice *device);
    virtual void BeginSave();
    virtual void EndSave();
    virtual void OnPrepareForSave(AStreamDevice *device);
    virtual void OnBeforeAssign(const ACompound &other, bool allMembers);
    virtual void OnAfterAssign(const ACompound &other, bool allMembers);
    // OnPrepareForSave, then the same for every member compound that is saved, in member order.
    virtual void PrepareForSave(AStreamDevice *device);
    // Run on a new object made by the registry factory or CreateInstance.
    virtual void OnCreated();
    virtual void ReadText(ATextStream &stream);
    // The members in the order of the document's model of the class (the schema's, or the registry's
    // without one); members the class no longer has are passed over.
    virtual void ReadBinary(ABinStream &stream, const TDocumentSchema *schema);
    virtual void WriteXml(AXmlStream &stream);
    virtual void WriteText(ATextStream &stream);
    // The values only: a reader needs the class's model to know what comes.
    virtual void WriteBinary(ABinStream &stream);
    // Takes the values of the node's members that the class knows, in the node's order.
    virtual void LoadFromNode(const LAbstractNode &node, AStream &stream);
    virtual bool IsOmittedAsMember() const { return false; }
    // The value at the place (a member compound for a compound member) is left out of XML output.
    virtual bool IsDefaultValue(const void *value) const;
    // Enters every saved member compound into the class table of a binary save.
    virtual void CollectClasses(TClassTable &classTable);
    // Copies the other compound, of the same class; transient members only when all are asked for.
    virtual void Assign(const ACompound &other, bool allMembers);
    // The class-specific operations.
    virtual TClassDescription *ClassDescription() const;
    virtual TClassDescription *MemberDescription() const;
    virtual std::int32_t ModelKind() const { return 0; }
    // Null for an abstract class.
    virtual TPtr<ACompound> CreateInstance() const;
    virtual std::uint32_t ObjectSize() const { return sizeof(ACompound); }
    // Told at the document's root when an element enters or leaves a list anywhere below it.
    virtual void ChildAdded(ACompound &) {}
    virtual void ChildRemoved(ACompound &) {}

    // The member definition of that name, or null.
    const AComponentData *FindMemberData(const TString &name) const;
    const AComponentData *MemberDataAt(std::int32_t index) const;
    // SCallDocumentWorkHook, BeginLoad, LoadFromNode, then EndLoad when the stream asks for it.
    void LoadCompoundFromNode(const LAbstractNode &node, AStream &stream);
    // EndLoad with the stream's device when the stream asks to be told about the end of loads.
    void EndLoadIfAsked(AStream &stream);
    // The copy protocol of member glues: the hook before, Assign, the end-of-load hooks of this object
    // and then of the other, the hook after.
    void AssignFrom(ACompound &other, bool allMembers);
    // Enters the class when the table lacks it, then collects the member compounds' classes.
    void AddToClassTable(TClassTable &classTable);

    // For messages: the class id name of the outermost compound, then "/" and the member name of each
    // level of holding.
    TString Path() const;
    ACompound *OutermostCompound();

    AGlue *Holder() const noexcept { return mHolder; }
    bool HasHolder() const noexcept { return mHolder != nullptr; }
    // The compound that holds this one through a member; null for a root.
    ACompound *HoldingCompound() const;
    void SetHolder(AGlue *glue) noexcept { mHolder = glue; }

protected:
    ACompound() = default;

    // Gives each compound member's glue its member definition; the last step of every subclass's
    // constructor (before LinkAll there are no definitions yet, and the glues stay unlinked).
    void LinkMemberGlues();
    // The document binary, text and XML framings around the members.
    void SaveBinStream(const TPtr<AStreamDevice> &device, std::int32_t byteOrder, bool skipPrepare);
    void SaveTextStream(const TPtr<AStreamDevice> &device, std::int32_t format, std::int32_t byteOrder,
                        bool skipPrepare);
    void SaveXmlStream(const TPtr<AStreamDevice> &device, std::int32_t compressionLevel, bool skipPrepare);

    // Kept for subclasses; nothing here reads it.
    std::int32_t mState = 0;

private:
    AGlue *MemberGlue(const AComponentData &member);
    const AGlue *MemberGlue(const AComponentData &member) const;

    // Not counted: the glue holds this compound, not the reverse.
    AGlue *mHolder = nullptr;
};
