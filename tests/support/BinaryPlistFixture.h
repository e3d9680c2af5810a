#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Hand-made binary property lists of any shape, including ones no writer would produce (chains
// thousands deep, cycles). Object i is an array of the listed objects, or `true` when the list
// is empty; object 0 is the top.
inline std::string binaryPlist(const std::vector<std::vector<std::uint32_t>>& objects)
{
    const auto putBigEndian = [](std::string& out, std::uint64_t value, int width) {
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
            out.push_back(char((value >> shift) & 0xFF));
    };
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const std::vector<std::uint32_t>& children : objects) {
        offsets.push_back(out.size());
        if (children.empty()) {
            out.push_back(char(0x09));
            continue;
        }
        if (children.size() < 15) {
            out.push_back(char(0xA0 | children.size()));
        } else {
            out.push_back(char(0xAF));
            out.push_back(char(0x12));
            putBigEndian(out, children.size(), 4);
        }
        for (const std::uint32_t child : children)
            putBigEndian(out, child, 4);
    }
    const std::uint64_t table = out.size();
    for (const std::uint64_t offset : offsets)
        putBigEndian(out, offset, 8);
    out.append(6, '\0');
    out.push_back(char(8));   // offset width
    out.push_back(char(4));   // reference width
    putBigEndian(out, objects.size(), 8);
    putBigEndian(out, 0, 8);
    putBigEndian(out, table, 8);
    return out;
}

// `arrays` arrays nested one in the next around a `true`.
inline std::string binaryPlistChain(std::uint32_t arrays)
{
    std::vector<std::vector<std::uint32_t>> objects(arrays + 1);
    for (std::uint32_t i = 0; i < arrays; ++i)
        objects[i] = {i + 1};
    return binaryPlist(objects);
}

// The same in XML inside <plist>.
inline std::string xmlPlistChain(std::size_t arrays, const std::string& innermost = "<true/>")
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (std::size_t i = 0; i < arrays; ++i)
        text += "<array>";
    text += innermost;
    for (std::size_t i = 0; i < arrays; ++i)
        text += "</array>";
    return text + "</plist>\n";
}
