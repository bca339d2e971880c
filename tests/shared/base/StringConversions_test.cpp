/*
 * Pins down how TString converts between UTF-16 and UTF-8, ANSI, UTF-32 and wide strings, and
 * between numbers and text. The tests are independent and compare results with literals, so those
 * literals are the contract, down to the last digit. Parsing is table driven, with the input, the
 * value and the expected validity flag in a row. The last test needs TGermanLocale, which changes
 * the locale of the whole process and takes it back in its destructor, so results are gathered
 * inside its scope and compared after it.
 */
#include "shared/base/StringConversions.h"

#include "shared/base/TNarrowString.h"

#include "shared/base/TStringPrinter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

TEST(StringConversions, Utf8RoundTripAndReplacement) {
    const std::string bytes = "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80";
    const TString text = TString::FromUtf8(bytes);
    EXPECT_EQ(text, TString(u"Grüß 😀"));
    EXPECT_EQ(text.ToStdString(), bytes);
    // C0 AF is an overlong form, so neither byte belongs to a valid sequence and each becomes its
    // own U+FFFD. The literal is split because the hex escape would otherwise swallow the b as
    // another digit.
    EXPECT_EQ(TString::FromUtf8("a\xC0\xAF"
                                "b"),
              TString(u"a\uFFFD\uFFFDb"));
    // An unpaired surrogate becomes the bytes of U+FFFD.
    EXPECT_EQ(TString(u"\xD800x").ToStdString(), "\xEF\xBF\xBDx");
    EXPECT_EQ(TString::FromUtf8(static_cast<const char *>(nullptr)), "");
}

TEST(StringConversions, LongAsciiRunsDecodeLikeAnyOther) {
    const std::string ascii(40, 'a');
    EXPECT_EQ(TString::FromUtf8(ascii), TString(ascii.c_str()));
    // The positions cover the start, both sides of index 16 and a place past 32, where a decoder
    // that takes ASCII in blocks could go wrong.
    for (const std::size_t position : {0u, 15u, 16u, 17u, 33u}) {
        std::string text = ascii;
        text.replace(position, 1, "\xC3\xA4");
        std::u16string expected(40, u'a');
        // The two bytes of ä make the input 41 bytes long but decode to one UTF-16 unit, so the
        // expected text stays at 40 units and the index still fits.
        expected[position] = u'ä';
        EXPECT_EQ(TString::FromUtf8(text), TString(expected)) << position;
        text = ascii;
        // A zero byte ends the text, so the length equals its index: 0 for position 0, 33 for
        // position 33.
        text[position] = 0;
        EXPECT_EQ(TString::FromUtf8(text).Length(), static_cast<std::int32_t>(position));
    }
}

TEST(StringConversions, FromUtf8EndsAtAZeroByte) {
    const char bytes[] = {'a', 'b', 0, 'c'};
    // The given length of 4 is only an upper limit: the zero at index 2 ends the text and c is
    // dropped.
    EXPECT_EQ(TString::FromUtf8(bytes, 4), "ab");
    EXPECT_EQ(TString::FromUtf8(std::string_view(bytes, 4)), "ab");
}

TEST(StringConversions, NarrowStringsCountTheTerminatingByte) {
    const TNarrowString utf8 = TString(u"ä").ToUtf8();
    // ä takes two bytes and the terminator one. By the same count an empty string has size 1, not
    // 0.
    EXPECT_EQ(utf8.ByteSize(), 3);
    EXPECT_STREQ(utf8.Data(), "\xC3\xA4");
    EXPECT_EQ(TString().ToUtf8().ByteSize(), 1);
    EXPECT_EQ(TString().ToAnsi().ByteSize(), 1);
    EXPECT_STREQ(TString().ToAnsi().Data(), "");

    const TNarrowString copy = utf8;
    // Compares addresses, not text: a copy shares the buffer of its source.
    EXPECT_EQ(copy.Data(), utf8.Data());
}

TEST(StringConversions, AnsiIsUtf8OnThisPlatform) {
    EXPECT_EQ(TString::FromAnsi("\xC3\xA4x"), TString(u"äx"));
    char buffer[4];
    // Two bytes for ä, one for x and the terminator fill the four bytes exactly, the largest text
    // that fits.
    EXPECT_TRUE(TString(u"äx").ToAnsiBuffer(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "\xC3\xA4x");
    EXPECT_FALSE(TString("toolong").ToAnsiBuffer(buffer, sizeof buffer));
    EXPECT_EQ(buffer[sizeof buffer - 1], 0);
}

TEST(StringConversions, Utf32AndSameLengthCopies) {
    const TString text(u"a😀");
    EXPECT_EQ(text.ToUtf32(), U"a😀");
    EXPECT_EQ(TString::FromUtf32(U"x\U0001F600"), TString(u"x😀"));
    EXPECT_EQ(TString::FromUtf32(std::u32string_view(U"ab\0c", 4)), "ab");
    // ToWString keeps the length of four units, but what follows the zero comes out as zeros: the
    // c is lost.
    const std::u16string wide = TString(std::u16string(u"ab\0c", 4)).ToWString();
    EXPECT_EQ(wide, std::u16string(u"ab\0\0", 4));
}

TEST(StringConversions, StrictUtf8ToWideThrowsOnIllFormedInput) {
    EXPECT_EQ(SUtf8ToWide("\xC3\xA4"), u"ä");
    // In order: an overlong form, an encoded surrogate, a sequence cut short, a value above
    // U+10FFFF and a lone continuation byte.
    for (const std::string bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80", "\x80"}) {
        try {
            SUtf8ToWide(bad);
            ADD_FAILURE() << "accepted ill-formed input";
        } catch (const std::system_error &error) {
            // Only the beginning is compared, because std::system_error adds the text of its error
            // code to what().
            EXPECT_TRUE(std::string(error.what()).starts_with("boost::filesystem::path codecvt to wstring"));
        }
    }
}

TEST(StringConversions, IntegersToText) {
    EXPECT_EQ(TString::FromInt(-42), "-42");
    // The smallest 64-bit value needs this subtraction: 9223372036854775808 without its sign does
    // not fit a signed 64-bit literal.
    EXPECT_EQ(TString::FromInt64(-9223372036854775807LL - 1), "-9223372036854775808");
    EXPECT_EQ(TString::FromUInt64(18446744073709551615ULL), "18446744073709551615");
    EXPECT_EQ(SUInt64ToTString(7), "7");
    EXPECT_EQ(TString::FromHex(255), "0xFF");
    EXPECT_EQ(TString::FromHexDigits(255), "FF");
    EXPECT_EQ(TString::FromInt4(7), "0007");
    // The padding counts digits only, so the sign comes on top and the result has five characters.
    EXPECT_EQ(TString::FromInt4(-7), "-0007");
    EXPECT_EQ(TString::FromInt4(12345), "12345");
    EXPECT_EQ(TString::FromFormat("%X", 48879), "BEEF");
    const std::uint8_t bytes[] = {0x0A, 0xFF};
    EXPECT_EQ(TString::HexOfBytes(bytes), "0aff");

    TString text("n=");
    text.AppendInt(-3);
    text.AppendInt64(-5000000000LL);
    text.AppendUInt64(6);
    text.AppendDouble(0.25);
    EXPECT_EQ(text, "n=-3-500000000060.25");
}

TEST(StringConversions, DoublesToShortestText) {
    struct Case {
        double value;
        const char *text;
    };
    // The text is not the shortest that reads back: 0.1 and -0.001 are written with 18 significant
    // digits and show their binary rounding error. Trailing zeros after the point are dropped, and
    // the point with them, as in 100.
    const std::vector<Case> cases = {
        {0.1, "0.100000000000000006"},
        {2.5, "2.5"},
        {-2.5, "-2.5"},
        {0.5, "0.5"},
        {100.0, "100"},
        {0.0, "0"},
        {1.0, "1"},
        {1e20, "100000000000000000000"},
        {123.456, "123.456"},
        {-0.001, "-0.00100000000000000002"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TString::FromDouble(c.value), c.text) << c.value;
    EXPECT_EQ(TString::FromFloat(2.5f), "2.5");
    EXPECT_EQ(TString::FromFloat(0.1f), "0.1000000015");
    EXPECT_EQ(TString::FromDoubleG(1e-10), "1e-10");
    EXPECT_EQ(TString::FromFloatG(0.5f), "0.5");
    EXPECT_EQ(TString::FromDouble(std::numeric_limits<double>::infinity()), "inf");
}

TEST(StringConversions, DecimalExponent) {
    // Zero and NaN have no usable logarithm and give the fixed result 1.
    EXPECT_EQ(SDecimalExponent(0.0), 1);
    EXPECT_EQ(SDecimalExponent(std::nan("")), 1);
    EXPECT_EQ(SDecimalExponent(100.0), 2);
    // The decimal logarithm of the magnitude is rounded away from zero: 0.398 for 2.5 becomes 1,
    // and -1.301 for 0.05 becomes -2.
    EXPECT_EQ(SDecimalExponent(2.5), 1);
    EXPECT_EQ(SDecimalExponent(1.0), 0);
    EXPECT_EQ(SDecimalExponent(-0.1), -1);
    EXPECT_EQ(SDecimalExponent(0.05), -2);
}

TEST(StringConversions, TextToIntegers) {
    struct Case {
        const char *text;
        std::int32_t value;
        bool valid;
    };
    // Spaces around the number are allowed, but not between sign and digits. Other trailing text
    // clears the flag while the value read so far is kept, as in 42x. The flag does not cover the
    // range: 2147483648 wraps to the smallest value and still counts as valid.
    const std::vector<Case> cases = {
        {"  -42  ", -42, true}, {"42x", 42, false}, {"+", 0, false},   {"", 0, false},
        {"1\t2", 1, false},     {"+7", 7, true},    {"- 5", 0, false}, {"2147483648", -2147483647 - 1, true},
        {" 12 ", 12, true},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected flag, so a parser that never sets it fails the
        // check.
        bool valid = !c.valid;
        EXPECT_EQ(TString(c.text).ToInt(&valid), c.value) << c.text;
        EXPECT_EQ(valid, c.valid) << c.text;
    }
    bool valid = false;
    EXPECT_EQ(TString(" -9000000000 ").ToInt64(&valid), -9000000000LL);
    EXPECT_TRUE(valid);
    EXPECT_EQ(TString("12").ToInt(), 12);
    // The minus sign does not negate here: the result is the magnitude 5.
    EXPECT_EQ(TString("-5").ToUInt64(), 5u);
    EXPECT_EQ(TString(" 18446744073709551615x").ToUInt64(), 18446744073709551615ULL);
}

TEST(StringConversions, TextToDoubles) {
    struct Case {
        const char *text;
        double value;
        bool valid;
    };
    // Without any number the value is the largest double, not zero. A partly read text keeps its
    // leading number, so 1,5 gives 1, and an overflow gives infinity with the flag cleared.
    const std::vector<Case> cases = {
        {"abc", 1.7976931348623157e308, false},
        {"1.5 ", 1.5, true},
        {"1,5", 1.0, false},
        {"  -2e3", -2000.0, true},
        {"", 1.7976931348623157e308, false},
        {"1e999", std::numeric_limits<double>::infinity(), false},
    };
    for (const Case &c : cases) {
        bool valid = !c.valid;
        EXPECT_EQ(TString(c.text).ToDouble(&valid), c.value) << c.text;
        EXPECT_EQ(valid, c.valid) << c.text;
    }
    bool valid = true;
    TString(u"1.5\u00e9").ToDouble(&valid);
    EXPECT_FALSE(valid);
    EXPECT_FLOAT_EQ(TString("2.25 and more").ToFloat(), 2.25f);
    EXPECT_EQ(TString("none").ToFloat(), 0.0f);
}

namespace {

// A locale that writes a decimal comma. When the machine has none installed, one is compiled from
// the system's locale sources into a temporary folder named by LOCPATH, where those sources exist.
class TGermanLocale {
public:
    // Passing null only asks for the current locale. The answer is copied into a string because
    // later setlocale calls may overwrite the returned buffer.
    TGermanLocale() : mSaved(std::setlocale(LC_ALL, nullptr)) {
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                mName = name;
                return;
            }
        }
        if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE"))
            return;
        // The process id keeps test processes running side by side out of each other's folder. A
        // non-empty mFolder also tells the destructor that there is something to remove.
        mFolder = std::filesystem::temp_directory_path() / ("zrv-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (mFolder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        // Only a failure to start the command is caught here. If localedef itself fails, the
        // setlocale call below returns null and mName stays null.
        if (std::system(command.c_str()) == -1)
            return;
        ::setenv("LOCPATH", mFolder.c_str(), 1);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr)
            mName = "de_DE.UTF-8";
    }
    ~TGermanLocale() {
        std::setlocale(LC_ALL, mSaved.c_str());
        if (!mFolder.empty()) {
            ::unsetenv("LOCPATH");
            // With an error code remove_all reports failure without throwing, which matters inside
            // a destructor.
            std::error_code ignored;
            std::filesystem::remove_all(mFolder, ignored);
        }
    }
    // Null when no German locale could be set; callers must check before relying on the decimal
    // comma.
    const char *Name() const { return mName; }

private:
    std::string mSaved;
    std::filesystem::path mFolder;
    const char *mName = nullptr;
};

} // namespace

TEST(StringConversions, NumbersIgnoreTheProcessLocale) {
    std::string localText;
    TString written;
    TString general;
    bool valid = false;
    double read = 0;
    float readFloat = 0;
    {
        const TGermanLocale german;
        // The skip returns from the test, and the destructor of german still restores the locale.
        if (german.Name() == nullptr)
            GTEST_SKIP() << "no German locale on this machine";
        char probe[16];
        std::snprintf(probe, sizeof probe, "%g", 0.5);
        localText = probe;
        written = TString::FromDouble(2.5);
        general = TString::FromDoubleG(0.5);
        read = TString("1.5").ToDouble(&valid);
        readFloat = TString("0.25").ToFloat();
    }

    // Proves that the locale was really in force; without the comma from snprintf the checks below
    // would show nothing.
    EXPECT_EQ(localText, "0,5") << "the German locale does not write a decimal comma";
    EXPECT_EQ(written, "2.5");
    EXPECT_EQ(general, "0.5");
    EXPECT_EQ(read, 1.5);
    EXPECT_TRUE(valid);
    EXPECT_EQ(readFloat, 0.25f);
}
