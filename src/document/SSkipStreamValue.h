#pragma once
// Passing over stored values of a binary document without making objects or nodes: a compound's
// members that are no longer read, and whole values of classes a reader does not want.

class ABinStream;
class TClassId;
class TDocumentSchema;

// One stored value of the class. Compound values go by the class's compound model (the schema's,
// none: the class registry's); a class without one fails with "Missing compound model for class
// "$1"".
void SSkipStreamValue(ABinStream &stream, const TClassId &classId, const TDocumentSchema *schema);
// A stored array: the int32 count, one element class id and the count values of that class.
void SSkipArray(ABinStream &stream, const TDocumentSchema *schema);
