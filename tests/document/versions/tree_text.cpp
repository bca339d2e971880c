/*
 * Converts between node trees and their one-line text. TTreeReader is a recursive-descent parser:
 * Node reads a class name, the character after it selects Compound, List or BaseValue, and the
 * first two call Node again for their children. Write walks a tree the same way and appends to one
 * string. Canonical chains both directions, which evens out spacing and number spelling so that
 * texts can be compared. The event and timeable functions only assemble text in this notation; it
 * is parsed when a caller hands it to Tree.
 */
#include "tree_text.h"

#include "document/BaseTypes.h"
#include "document/LAbstractBaseType.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace step_testing {
namespace {

// Reads through a single position that only moves forward; there is no backtracking. It keeps a
// view of the text, so the characters must outlive the reader.
class TTreeReader {
public:
    explicit TTreeReader(std::string_view text) : mText(text) {}

    // Blanks may follow the tree but nothing else: "A{} B{}" is refused, although "A{}" alone is a
    // complete tree.
    TPtr<LAbstractNode> Whole() {
        TPtr<LAbstractNode> node = Node();
        SkipBlanks();
        if (mPosition != mText.size())
            Fail("text after the tree");
        return node;
    }

private:
    // Every refusal of the reader itself comes through here, as an exception with the offset
    // reached and the whole text. Because it does not return, callers go on without a branch for
    // the failed case.
    [[noreturn]] void Fail(const std::string &what) const {
        throw std::invalid_argument("tree text, at " + std::to_string(mPosition) + ": " + what + " in \"" +
                                    std::string(mText) + "\"");
    }

    void SkipBlanks() {
        while (mPosition < mText.size() && (mText[mPosition] == ' ' || mText[mPosition] == '\n'))
            ++mPosition;
    }

    // On a mismatch just the blanks are consumed, so a caller can try one character after another,
    // as Node does with the three brackets.
    bool Take(char c) {
        SkipBlanks();
        if (mPosition < mText.size() && mText[mPosition] == c) {
            ++mPosition;
            return true;
        }
        return false;
    }

    void Expect(char c) {
        if (!Take(c))
            Fail(std::string("expected '") + c + "'");
    }

    // Up to a blank or one of the stop characters.
    std::string_view Word(std::string_view stops) {
        SkipBlanks();
        const std::size_t start = mPosition;
        while (mPosition < mText.size() && mText[mPosition] != ' ' && stops.find(mText[mPosition]) == stops.npos)
            ++mPosition;
        // A word is never empty, which is what allows Bytes to look at its first character
        // unchecked.
        if (start == mPosition)
            Fail("expected a word");
        return mText.substr(start, mPosition - start);
    }

    // The stop characters are those that can follow a value inside a compound, list or array. The
    // whole word must be used up, so "3x" fails, and so does a number outside the range of T.
    template <class T> T Number() {
        const std::string_view word = Word(",]})");
        T value{};
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || end != word.data() + word.size())
            Fail("no number: " + std::string(word));
        return value;
    }

    TString Quoted() {
        Expect('"');
        std::string text;
        // Characters are taken raw here, without skipping blanks, so spaces, commas and brackets
        // inside the quotes stay in the value.
        while (mPosition < mText.size() && mText[mPosition] != '"') {
            // The backslash is dropped and the next character kept whatever it is, so an escaped
            // quote does not end the loop. The check after it covers a text that stops right
            // behind a backslash; Expect then reports the missing quote.
            if (mText[mPosition] == '\\')
                ++mPosition;
            if (mPosition < mText.size())
                text += mText[mPosition++];
        }
        Expect('"');
        return TString::FromUtf8(text);
    }

    // "x" and two hexadecimal digits a byte.
    TArray<unsigned char> Bytes() {
        const std::string_view word = Word(",]})");
        // One "x" and two digits a byte make the length odd: "x2F00aB" has 7 characters and 3
        // bytes, and "x" alone is an empty array.
        if (word[0] != 'x' || word.size() % 2 != 1)
            Fail("no bytes: " + std::string(word));
        TArray<unsigned char> bytes(static_cast<std::int32_t>(word.size() / 2));
        for (std::size_t i = 0; i < word.size() / 2; ++i) {
            unsigned value = 0;
            const char *digits = word.data() + 1 + 2 * i;
            const auto [end, error] = std::from_chars(digits, digits + 2, value, 16);
            // Both digits must be consumed, so a pair such as "2g" fails after its first one. A
            // sign is refused too, since from_chars takes no minus for an unsigned value.
            if (error != std::errc() || end != digits + 2)
                Fail("no bytes: " + std::string(word));
            bytes.WritableData()[i] = static_cast<unsigned char>(value);
        }
        return bytes;
    }

    // The name ends at a space or a bracket, so "Slot<Info>[" gives the class "Slot<Info>" and a
    // list. Without an opening bracket the rest must be a base value, as in "Int 3".
    TPtr<LAbstractNode> Node() {
        const std::string className(Word("{[(,]})"));
        if (Take('{'))
            return Compound(className);
        if (Take('['))
            return List(className, NNodeKind::kList, ']');
        if (Take('('))
            return List(className, NNodeKind::kArray, ')');
        return BaseValue(className);
    }

    TPtr<LAbstractNode> Compound(const std::string &className) {
        TPtr<LAbstractNode> node = LAbstractNode::CreateNamed(TString(className.c_str()), NNodeKind::kCompound);
        // Settled before the loop, whose body requires a member each time; "A{}" would otherwise
        // fail for want of a name.
        if (Take('}'))
            return node;
        do {
            SkipBlanks();
            // Everything up to the next colon is the name, whatever it contains, which is how
            // "Bands[0]" gets through. Blanks before the colon are trimmed below, so "Bands[0] :
            // Float 0.1" names the same member.
            const std::size_t colon = mText.find(':', mPosition);
            if (colon == mText.npos)
                Fail("expected a member name");
            std::string name(mText.substr(mPosition, colon - mPosition));
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            mPosition = colon + 1;
            // The temporary pointer returned by Node keeps the child alive until AddMember has
            // returned.
            node->AddMember(Node().Get(), name.c_str());
        } while (Take(','));
        Expect('}');
        return node;
    }

    // Lists and arrays share this reader; the kind decides what is created and the end character
    // which bracket must close it, so a "(" cannot be closed by "]".
    TPtr<LAbstractNode> List(const std::string &className, std::int32_t kind, char end) {
        TPtr<LAbstractNode> list = LAbstractNode::CreateNamed(TString(className.c_str()), kind);
        if (Take(end))
            return list;
        do {
            // Without "#" the list picks the id itself: "L[X{}, #7 Y{}, Z{}]" ends up with 0, 7
            // and 8. An id in front of an array element is read as well, but Write does not give
            // it back.
            std::int32_t id = LAbstractNode::kNewId;
            if (Take('#'))
                id = Number<std::int32_t>();
            list->InsertElement(Node().Get(), list->Count(), id);
        } while (Take(','));
        Expect(end);
        return list;
    }

    TPtr<LAbstractNode> BaseValue(const std::string &className) {
        // Zero means that the name is no base type. Checking first turns a misspelt class into an
        // error with its position.
        if (SBaseTypeId(TString(className.c_str())) == 0)
            Fail("no base type: " + className);
        TPtr<LAbstractNode> node = LAbstractNode::CreateNamed(TString(className.c_str()), NNodeKind::kBaseType);
        auto &value = static_cast<LAbstractBaseType &>(*node);
        // Each case reads the C++ type that Write later looks for in the holder; a value stored as
        // another type would be written differently or as "(value)".
        switch (node->ClassId().Id()) {
        case NBaseTypeId::kBool: {
            const std::string_view word = Word(",]})");
            if (word != "true" && word != "false")
                Fail("no bool: " + std::string(word));
            value.SetValue(word == "true");
            break;
        }
        case NBaseTypeId::kInt:
            value.SetValue(Number<std::int32_t>());
            break;
        case NBaseTypeId::kInt64:
            // Spelled long long because Write compares with typeid(long long); std::int64_t is a
            // different type on platforms where it is long.
            value.SetValue(Number<long long>());
            break;
        case NBaseTypeId::kFloat:
            value.SetValue(Number<float>());
            break;
        case NBaseTypeId::kDouble:
            value.SetValue(Number<double>());
            break;
        case NBaseTypeId::kString:
            value.SetValue(Quoted());
            break;
        case NBaseTypeId::kArrayU8:
            value.SetValue(Bytes());
            break;
        case NBaseTypeId::kClassId: {
            // The class name, resolved as the stream readers resolve it.
            TClassId classId;
            classId.SetName(TString(std::string(Word(",]})")).c_str()));
            value.SetValue(classId);
            break;
        }
        default:
            Fail("no base type of the tree texts: " + className);
        }
        return node;
    }

    std::string_view mText;
    std::size_t mPosition = 0;
};

// Appends to the caller's string, so the recursion builds the text in one pass from left to right.
// The forms must stay in step with what TTreeReader accepts, or Canonical can no longer read its
// own result.
void Write(const LAbstractNode &node, std::string &text) {
    text += node.ClassId().Name().ToStdString();
    switch (node.Kind()) {
    case NNodeKind::kCompound: {
        text += '{';
        const char *separator = "";
        for (const LAbstractNode::TMember *member : node.Members()) {
            text += separator + member->Name().ToStdString() + ": ";
            Write(*member->Node(), text);
            separator = ", ";
        }
        text += '}';
        return;
    }
    case NNodeKind::kList:
    case NNodeKind::kArray: {
        text += node.Kind() == NNodeKind::kList ? '[' : '(';
        const char *separator = "";
        for (const LAbstractNode::TMember *member : node.Members()) {
            text += separator;
            // An array keeps no element ids.
            if (node.Kind() == NNodeKind::kList)
                text += "#" + std::to_string(member->Id()) + " ";
            Write(*member->Node(), text);
            separator = ", ";
        }
        text += node.Kind() == NNodeKind::kList ? ']' : ')';
        return;
    }
    case NNodeKind::kBaseType:
        break;
    default:
        // Other kinds leave a note with their number instead of an error, so a tree that holds one
        // can still be printed.
        text += " (kind " + std::to_string(node.Kind()) + ")";
        return;
    }
    auto &value = static_cast<LAbstractBaseType &>(const_cast<LAbstractNode &>(node));
    // The type of the held value picks the form here, whereas the reader goes by the class id.
    const TBaseTypeHolder &holder = node.Holder();
    text += ' ';
    if (holder.TypeInfo() == typeid(bool))
        text += value.GetValue<bool>() ? "true" : "false";
    else if (holder.TypeInfo() == typeid(std::int32_t))
        text += std::to_string(value.GetValue<std::int32_t>());
    else if (holder.TypeInfo() == typeid(long long))
        text += std::to_string(value.GetValue<long long>());
    else if (holder.TypeInfo() == typeid(float))
        text += FloatText(value.GetValue<float>());
    else if (holder.TypeInfo() == typeid(double))
        text += DoubleText(value.GetValue<double>());
    else if (holder.TypeInfo() == typeid(TString)) {
        text += '"';
        for (char c : value.GetValue<TString>().ToStdString()) {
            // Escapes exactly the quote and the backslash, the two characters that Quoted could
            // not otherwise take literally.
            if (c == '"' || c == '\\')
                text += '\\';
            text += c;
        }
        text += '"';
    } else if (holder.TypeInfo() == typeid(TClassId))
        text += value.GetValue<TClassId>().Name().ToStdString();
    else if (holder.TypeInfo() == typeid(TArray<unsigned char>))
        text += BytesText(value.GetValue<TArray<unsigned char>>());
    else
        text += "(value)";
}

template <class T> std::string ShortestText(T value) {
    char buffer[64];
    // Without a precision, to_chars gives the shortest digits that read back to the same value of
    // type T, so the float 0.850000024 becomes "0.85". It writes no terminating zero; the end
    // comes from the returned pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Joins one event text per value, counting the time up from 0: {0.5, 2} gives events at 0 and 1.
// An empty list gives an empty text, which Timeable turns into an empty event list.
template <class T, class F> std::string EventsAtWholeTimes(std::initializer_list<T> values, F &&event) {
    std::string text;
    double time = 0.0;
    for (T value : values) {
        text += (text.empty() ? "" : ", ") + event(time, value);
        time += 1.0;
    }
    return text;
}

} // namespace

std::string BytesText(const TArray<unsigned char> &bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "x";
    for (std::int32_t i = 0; i < bytes.Size(); ++i) {
        // The high half of the byte goes first, as Bytes reads it: 0x2F becomes "2f".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

// The reader lives only for this expression, so the view has to stay valid just for the call. A
// malformed text throws std::invalid_argument.
TPtr<LAbstractNode> Tree(std::string_view text) { return TTreeReader(text).Whole(); }

std::string TreeText(const LAbstractNode &node) {
    std::string text;
    Write(node, text);
    return text;
}

std::string Canonical(std::string_view text) { return TreeText(*Tree(text)); }

std::string FloatText(float value) { return ShortestText(value); }

std::string DoubleText(double value) { return ShortestText(value); }

std::string FloatEvent(double time, float value) {
    // The type words matter as much as the digits: 2 is written as "2" for a Double and a Float
    // alike, and only the word tells the reader which one to create.
    return "FloatEvent{Time: Double " + DoubleText(time) + ", Value: Float " + FloatText(value) + "}";
}

std::string EnumEvent(double time, std::int32_t value) {
    return "EnumEvent{Time: Double " + DoubleText(time) + ", Value: Int " + std::to_string(value) + "}";
}

std::string BoolEvent(double time, bool value) {
    return "BoolEvent{Time: Double " + DoubleText(time) + ", Value: Bool " + (value ? "true" : "false") + "}";
}

std::string FloatEvents(std::initializer_list<float> values) { return EventsAtWholeTimes(values, FloatEvent); }

std::string EnumEvents(std::initializer_list<std::int32_t> values) { return EventsAtWholeTimes(values, EnumEvent); }

std::string BoolEvents(std::initializer_list<bool> values) { return EventsAtWholeTimes(values, BoolEvent); }

std::string Timeable(std::string_view className, std::string_view events) {
    // The events are pasted in unchecked; a mistake in them shows up when the text is read.
    return std::string(className) + "{ArrangerAutomation: ListAutomation{Events: RemoteableList[" +
           std::string(events) + "]}}";
}

std::string TimeableFloats(std::initializer_list<float> values) {
    return Timeable("TimeableFloat", FloatEvents(values));
}

std::string TimeableEnums(std::initializer_list<std::int32_t> values) {
    return Timeable("TimeableEnum", EnumEvents(values));
}

} // namespace step_testing
