#pragma once
// Passes over one stored value of a class in a binary stream without making anything of it: base
// values by their type, byte bags by their chunks, and arrays, lists and compounds by the compound
// model of their class (the schema's, or the registry's without one).

class ABinStream;
class TClassId;
class TDocumentSchema;

void SSkipStreamValue(ABinStream &stream, const TClassId &classId, const TDocumentSchema *schema);
// An array value: its element count, one class id for all elements, then the elements.
void SSkipStreamArray(ABinStream &stream, const TDocumentSchema *schema);
