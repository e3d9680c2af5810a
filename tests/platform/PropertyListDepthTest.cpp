/*
 * Checks the judgement of how deeply a property list nests, for both the XML and the binary form.
 * The table uses small handmade lists and a limit of 10, with pairs just at and just beyond it,
 * and adds markup that only looks like nesting, circles and damaged data. The last test has
 * libplist write a list at the program's own limit, so that real output is not turned away.
 */
#include "platform/PropertyListDepth.h"

#include "support/BinaryPlistFixture.h"

#include <gtest/gtest.h>

#include <plist/plist.h>

using platform::propertyListNestingWithin;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace propertylistdepthtest {
namespace {

struct DepthCase {
    const char* name;
    std::string data;
    bool within;   // at most 10 levels
};

class PropertyListDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(PropertyListDepth, JudgesNestingBeforeAnyParserRuns)
{
    // The limit is passed explicitly, so the table holds whatever the default is.
    EXPECT_EQ(propertyListNestingWithin(GetParam().data, 10), GetParam().within);
}

std::string xmlWrapped(const std::string& body)
{
    return "<?xml version=\"1.0\"?><!DOCTYPE plist PUBLIC \"-//x//DTD PLIST 1.0//EN\" \"x.dtd\">"
           "<plist version=\"1.0\">" + body + "</plist>";
}

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Arrays nested in each other, each also holding the one shared `true` (the last object).
std::string chainSharingOneLeaf(std::uint32_t arrays)
{
    // One more entry than there are arrays: the last, left without references, is the shared leaf.
    std::vector<std::vector<std::uint32_t>> objects(arrays + 1);
    // For three arrays this gives {1, 3}, {2, 3} and {3, 3}: each refers to the next array and to
    // leaf 3, and the last has only the leaf to refer to.
    for (std::uint32_t i = 0; i < arrays; ++i)
        objects[i] = {i + 1 < arrays ? i + 1 : arrays, arrays};
    return binaryPlist(objects);
}

// A false answer also covers data that cannot be judged: a circle, a cut-off file, or a reference
// to object 7 where there are three. In the shared case the deep path runs through 0, 4 to 11, 1
// and 2, which is 11 arrays, so remembering an object as done after its first, shallow visit would
// miss it.
INSTANTIATE_TEST_SUITE_P(PropertyLists, PropertyListDepth, ::testing::Values(
    DepthCase{"XmlAtTheLimit", xmlPlistChain(10, "<string>x</string>"), true},
    DepthCase{"XmlOneBeyond", xmlPlistChain(11), false},
    DepthCase{"XmlDictsCountLikeArrays", xmlWrapped(repeated("<dict><key>k</key>", 11) + "<true/>"
                                                    + repeated("</dict>", 11)), false},
    DepthCase{"XmlMarkupInCommentsAndTextDoesNotCount",
              xmlWrapped("<array><!-- " + repeated("<array>", 20) + " --><string><![CDATA["
                         + repeated("<array>", 20) + "]]></string></array>"), true},
    DepthCase{"XmlEmptyElementsDoNotNest", xmlWrapped("<array>" + repeated("<array/><dict />", 20) + "</array>"), true},
    DepthCase{"XmlQuotedSlashAndBracketInAnAttribute",
              xmlWrapped(repeated("<array a='/>'>", 11) + repeated("</array>", 11)), false},
    DepthCase{"XmlUnknownElementsAreCappedToo", xmlWrapped(repeated("<x>", 12) + repeated("</x>", 12)), false},
    DepthCase{"BinaryAtTheLimit", binaryPlistChain(10), true},
    DepthCase{"BinaryOneBeyond", binaryPlistChain(11), false},
    DepthCase{"BinaryCycle", binaryPlist({{1}, {2}, {0}}), false},
    // Arrays 1 and 2 are met first right below the top (3 levels), then again below a chain of
    // eight: 11 levels on the second path.
    DepthCase{"BinarySharedObjectCountsAtItsDeepestUse",
              binaryPlist({{1, 4}, {2}, {3}, {}, {5}, {6}, {7}, {8}, {9}, {10}, {11}, {1}}), false},
    DepthCase{"BinarySharedLeavesCostNothing", chainSharingOneLeaf(10), true},
    DepthCase{"BinaryTruncated", binaryPlistChain(3).substr(0, 30), false},
    DepthCase{"BinaryReferenceOutOfRange", binaryPlist({{1}, {7}, {}}), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PropertyListDepthLimit, ListsTheLibraryWritesAtTheLimitPass)
{
    // The library's own binary output (shared keys, 1-byte references) at exactly the limit.
    plist_t root = plist_new_dict();
    plist_t inner = root;
    // Starts at 1 because the root is already the first level.
    for (int level = 1; level < platform::kMaxPropertyListNesting; ++level) {
        plist_t next = plist_new_dict();
        // The outer dictionary takes ownership of the new one, so freeing the root at the end
        // frees them all.
        plist_dict_set_item(inner, "k", next);
        plist_dict_set_item(inner, "v", plist_new_string("k"));
        inner = next;
    }
    plist_dict_set_item(inner, "v", plist_new_string("innermost"));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    // Built with the length, since binary output contains zero bytes; copied before the library's
    // buffer is freed and the pointer reused.
    const std::string binary(bytes, length);
    free(bytes);
    plist_to_xml(root, &bytes, &length);
    const std::string xml(bytes, length);
    free(bytes);
    plist_free(root);

    EXPECT_TRUE(propertyListNestingWithin(binary));
    EXPECT_TRUE(propertyListNestingWithin(xml));
    // One level less must fail, which proves that the lists are exactly at the limit and that the
    // passes above mean something.
    EXPECT_FALSE(propertyListNestingWithin(binary, platform::kMaxPropertyListNesting - 1));
    EXPECT_FALSE(propertyListNestingWithin(xml, platform::kMaxPropertyListNesting - 1));
}

} // namespace
} // namespace propertylistdepthtest
