#pragma once

#include <string_view>

namespace platform {

// How deep arrays and dictionaries may nest in a property list we read. Settings, bundle
// descriptions and string tables stay within a handful of levels; the limit only has to keep
// hostile files away from recursive parsers, ours and the library's.
constexpr int kMaxPropertyListNesting = 64;

// True when the XML or binary property list in `data` nests no deeper than `maxNesting`
// containers. Scans without recursion and before any parser sees the bytes. Binary lists are
// judged by their object graph (a shared object counts at its deepest use, a cycle is endless);
// XML by element nesting, allowing for the <plist> element and the innermost value. Malformed
// binary structure answers false; malformed XML is left to the parser.
bool propertyListNestingWithin(std::string_view data, int maxNesting = kMaxPropertyListNesting);

} // namespace platform
