/*
 * Checks parseStringsFile, which turns the bytes of a strings file into a table of keys and texts,
 * or into nothing when the input is not acceptable. The caller passes no format or encoding, so
 * quoted text, UTF-16, XML and binary property lists all enter by the same call. One suite lists
 * texts with the table they must give, a second lists input that must give none, and two single
 * tests cover the encodings and the property list forms.
 */
#include "common/StringsFile.h"

#include "support/BinaryPlistFixture.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace stringsfiletest {
namespace {

using Table = QHash<QString, QString>;

// Encodes in the byte order asked for, whatever the machine's own order is. The byte order mark is
// written only on request, so the same text can be tried with and without it.
QByteArray utf16(const QString& text, QStringEncoder::Encoding encoding, bool bom)
{
    QStringEncoder encode(encoding, bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encode(text);
}

// An input that must parse, with the whole table it must give; an extra pair fails the test as
// much as a missing one.
struct ReadCase {
    const char* name;
    // Ends at the first zero byte, so UTF-16 and binary input cannot be given this way and have
    // tests of their own.
    const char* text;
    Table expected;
};

class StringsFileReads : public ::testing::TestWithParam<ReadCase> {};

// A missing result stops the test here, because dereferencing an empty optional is undefined.
TEST_P(StringsFileReads, YieldsThePairs)
{
    const ReadCase& c = GetParam();
    const auto table = parseStringsFile(QByteArray(c.text));
    ASSERT_TRUE(table.has_value()) << c.text;
    EXPECT_EQ(*table, c.expected);
}

// Raw literals pass their backslashes on to the parser, so it is the parser that decodes them:
// octal 101 and 102 are 65 and 66, giving AB, and the two escapes D83D and DE00 join into the
// single character U+1F600. Comment marks inside quotes stay part of the text, as in the url case.
// An empty file or one with only comments gives an empty table, which is a success and differs
// from no table.
INSTANTIATE_TEST_SUITE_P(StringsFile, StringsFileReads, ::testing::Values(
    ReadCase{"PlainEntries", "\"a\" = \"one\";\n\"b\"=\"two\";", {{"a", "one"}, {"b", "two"}}},
    ReadCase{"QuoteAndBackslash", R"("k" = "say \"hi\" \\ bye";)", {{"k", "say \"hi\" \\ bye"}}},
    ReadCase{"NewlineAndTab", R"("k" = "a\nb\tc";)", {{"k", "a\nb\tc"}}},
    ReadCase{"UnicodeEscape", R"("k" = "caf\U00e9 \u00FC";)", {{"k", QStringLiteral("café ü")}}},
    ReadCase{"EscapedSurrogatePair", R"("k" = "\UD83D\UDE00";)", {{"k", QStringLiteral("\U0001F600")}}},
    ReadCase{"OctalEscape", R"("k" = "\101\102";)", {{"k", "AB"}}},
    ReadCase{"EscapedKey", R"("a\"b" = "v";)", {{"a\"b", "v"}}},
    ReadCase{"RawUtf8", "\"k\" = \"Größe — 大小\";", {{"k", QStringLiteral("Größe — 大小")}}},
    ReadCase{"Comments",
             "/* header\n * \"fake\" = \"no\";\n */\n// \"also\" = \"no\";\n"
             "\"a\" /* between */ = // trailing\n \"b\"; // end",
             {{"a", "b"}}},
    ReadCase{"SlashesInsideAText", R"("url" = "https://x/*y*/";)", {{"url", "https://x/*y*/"}}},
    ReadCase{"UnquotedWords", "key.one = value_1;\n", {{"key.one", "value_1"}}},
    ReadCase{"KeyOnlyMeansItself", "\"same\";", {{"same", "same"}}},
    ReadCase{"BracedDictionary", "{ \"a\" = \"b\"; }", {{"a", "b"}}},
    ReadCase{"LaterDuplicateWinsInAFile", "\"a\" = \"1\"; \"a\" = \"2\";", {{"a", "2"}}},
    ReadCase{"EmptyFile", "", {}},
    ReadCase{"OnlyComments", "/* nothing */\n// here\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds a byte array and not a C string, because the binary cases contain zero bytes.
struct RejectCase {
    const char* name;
    QByteArray data;
};

class StringsFileRejects : public ::testing::TestWithParam<RejectCase> {};

// Rejection is total: in UnterminatedComment the pair before the open comment is complete, yet no
// table comes back.
TEST_P(StringsFileRejects, YieldsNothing)
{
    EXPECT_FALSE(parseStringsFile(GetParam().data).has_value());
}

// Only pairs of texts are accepted, so lists, data, numbers and nested dictionaries fail in each
// format. The nesting cases go 150000 levels or more deep, and a parser that recursed once per
// level without a limit could run out of stack; it has to return nothing instead. TruncatedBinary
// gives its length of 10 explicitly: the eight characters of the header and two bytes more.
INSTANTIATE_TEST_SUITE_P(StringsFile, StringsFileRejects, ::testing::Values(
    RejectCase{"List", "(\"a\", \"b\")"},
    RejectCase{"Data", "<0fbd77>"},
    RejectCase{"NestedDictionary", "\"a\" = { \"b\" = \"c\"; };"},
    RejectCase{"NestedList", "\"a\" = (\"b\");"},
    RejectCase{"MissingSemicolon", "\"a\" = \"b\""},
    RejectCase{"MissingEquals", "\"a\" \"b\";"},
    RejectCase{"UnterminatedText", "\"a\" = \"b;"},
    RejectCase{"UnterminatedComment", "\"a\" = \"b\"; /* open"},
    RejectCase{"UnclosedBrace", "{ \"a\" = \"b\";"},
    RejectCase{"TrailingGarbage", "{ \"a\" = \"b\"; } x"},
    RejectCase{"BackslashAtEnd", "\"a\" = \"b\\"},
    RejectCase{"HostileNesting", "\"a\" = " + QByteArray(200000, '(')},
    RejectCase{"XmlList",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
               "<string>a</string></array></plist>"},
    RejectCase{"XmlNumberValue",
               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</integer>"
               "</dict></plist>"},
    RejectCase{"BrokenXml", "<?xml version=\"1.0\"?><plist><dict><key>a</key>"},
    RejectCase{"BinaryNumberValue",
               QByteArray::fromHex("62706c6973743030d101025762696e2e6b65791001080b1300000000000001010000"
                                   "00000000000300000000000000000000000000000015")},
    RejectCase{"TruncatedBinary", QByteArray("bplist00\xd1\x01", 10)},
    RejectCase{"HostileXmlNesting", QByteArray::fromStdString(xmlPlistChain(150000))},
    RejectCase{"HostileBinaryNesting", QByteArray::fromStdString(binaryPlistChain(150000))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringsFile, ReadsUtf16AndByteOrderMarks)
{
    // The doubled backslashes leave real escapes in the text, so each variant exercises decoding
    // of the bytes and of the escapes together.
    const QString text = QStringLiteral("/* c */ \"greeting\" = \"안녕 \\\"x\\\"\";\n\"b\" = \"\\U00e9\";");
    const Table expected{{"greeting", QStringLiteral("안녕 \"x\"")}, {"b", QStringLiteral("é")}};
    // The two variants without a mark leave the parser to find the byte order from the content.
    // The first character is a slash, stored as 2F 00 in one order and 00 2F in the other.
    const QByteArray variants[] = {
        utf16(text, QStringEncoder::Utf16LE, true),
        utf16(text, QStringEncoder::Utf16BE, true),
        utf16(text, QStringEncoder::Utf16LE, false),
        utf16(text, QStringEncoder::Utf16BE, false),
        QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
    };
    for (const QByteArray& data : variants) {
        const auto table = parseStringsFile(data);
        // On failure this prints the first eight bytes as hex, enough to tell which variant it
        // was.
        ASSERT_TRUE(table.has_value()) << data.toHex().left(16).toStdString();
        EXPECT_EQ(*table, expected);
    }
}

// Both forms go through the same call as plain text, so the parser has to recognise them by their
// content.
TEST(StringsFile, ReadsXmlAndBinaryPropertyLists)
{
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\"><dict><key>x.key</key><string>Größe &amp; mehr</string>"
        "<key>empty</key><string></string></dict></plist>";
    // The entity in the XML arrives decoded, as a plain ampersand.
    EXPECT_EQ(parseStringsFile(xml), (Table{{"x.key", QStringLiteral("Größe & mehr")}, {"empty", ""}}));

    // {"bin.key": "Binär", "k2": "v2"} in the binary form.
    const QByteArray binary = QByteArray::fromHex(
        "62706c6973743030d2010203045762696e2e6b6579526b326500420069006e00e40072527632080d151823"
        "0000000000000101000000000000000500000000000000000000000000000026");
    EXPECT_EQ(parseStringsFile(binary), (Table{{"bin.key", QStringLiteral("Binär")}, {"k2", "v2"}}));
}

} // namespace
} // namespace stringsfiletest
