/*
 * Decides whether a property list nests containers beyond a limit, with no recursion and no parsed
 * tree. The leading bytes choose the method. XML is walked once from tag to tag, keeping running
 * counts of what is open. A binary list is a graph of numbered objects: the trailer locates a
 * table of offsets, an offset leads to an object's marker byte, and a container's marker leads to
 * the numbers of its children, which an explicit stack visits depth-first. The trailer must be
 * read and checked first, because every later lookup relies on its bounds.
 */
#include "platform/PropertyListDepth.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {
namespace {

// ---- XML ----

std::string_view tagName(std::string_view tag)
{
    // Stops at the first delimiter, so "array/>" and "dict>" give "array" and "dict"; text without
    // a delimiter comes back whole.
    std::size_t end = 0;
    while (end < tag.size() && tag[end] != '>' && tag[end] != '/' && tag[end] != ' ' && tag[end] != '\t'
           && tag[end] != '\n' && tag[end] != '\r')
        ++end;
    return tag.substr(0, end);
}

bool isContainerName(std::string_view name)
{
    return name == "array" || name == "dict";
}

// Arrays and dictionaries are counted exactly; every element, known or not, is capped as well
// (the <plist> element and a value's own element come on top of the containers).
bool xmlNestingWithin(std::string_view text, int maxNesting)
{
    int containers = 0;
    int elements = 0;
    std::size_t pos = 0;
    const auto skipPast = [&](std::string_view end) {
        const std::size_t found = text.find(end, pos);
        if (found == std::string_view::npos)
            return false;
        pos = found + end.size();
        return true;
    };
    // Unterminated markup ends the scan: the parser stops there too.
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
        const std::string_view rest = text.substr(pos);
        // The longer openings are tested first: comments and CDATA sections also start with "<!",
        // and ending them at the first '>' would count tags written inside their text.
        if (rest.starts_with("<!--")) {
            if (!skipPast("-->"))
                return true;
        } else if (rest.starts_with("<![CDATA[")) {
            if (!skipPast("]]>"))
                return true;
        } else if (rest.starts_with("<?")) {
            if (!skipPast("?>"))
                return true;
        } else if (rest.starts_with("<!")) {
            if (!skipPast(">"))
                return true;
        } else if (rest.starts_with("</")) {
            // Closings are not matched against openings: unbalanced tags can only lower the
            // count, and the parser refuses them anyway.
            if (isContainerName(tagName(rest.substr(2))) && containers > 0)
                --containers;
            if (elements > 0)
                --elements;
            if (!skipPast(">"))
                return true;
        } else {
            const bool container = isContainerName(tagName(rest.substr(1)));
            // Quoted attribute values may hold '>' or "/>".
            ++pos;
            // Remembers which mark opened the value, so the other mark is plain text within it: in
            // a="x>'y" neither the '>' nor the apostrophe ends anything.
            char quote = 0;
            while (pos < text.size() && (quote || text[pos] != '>')) {
                if (quote && text[pos] == quote)
                    quote = 0;
                else if (!quote && (text[pos] == '"' || text[pos] == '\''))
                    quote = text[pos];
                ++pos;
            }
            if (pos >= text.size())
                return true;
            // A self-closing tag has no closing tag to take a count back, so it must not add one.
            if (text[pos - 1] != '/') {
                if (container && ++containers > maxNesting)
                    return false;
                // With a limit of 64, the <plist> element, 64 containers and one string make 66
                // open elements and pass; a 67th is refused.
                if (++elements > maxNesting + 2)
                    return false;
            }
            ++pos;
        }
    }
    return true;
}

// ---- binary ----

std::uint64_t bigEndian(const unsigned char* bytes, std::size_t width)
{
    // The first byte is the most significant: 0x01 0x02 gives 258. Callers keep the width within
    // 8, beyond which leading bytes would be shifted out.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Reads the bytes in place without owning them, so the data must outlive the object. The numeric
// members mean something only once readTrailer() has returned true, and the lookups by object
// number expect a number below m_objectCount.
class BinaryGraph {
public:
    explicit BinaryGraph(std::string_view data)
        : m_bytes(reinterpret_cast<const unsigned char*>(data.data()))
        , m_size(data.size())
    {
    }

    bool nestingWithin(int maxNesting)
    {
        if (!readTrailer())
            return false;
        // Depth-first over containers with the heights of finished objects remembered, so a
        // shared object costs one visit however often it is referred to.
        enum : std::uint8_t { Unseen, Open, Done, Leaf };
        // Both vectors are indexed by object number. readTrailer() has bounded the count by the
        // room for the offset table, which keeps these allocations in proportion to the data.
        std::vector<std::uint8_t> state(m_objectCount, Unseen);
        // Container levels below an object: 0 when it holds only leaves, and provisional while the
        // object is open.
        std::vector<int> height(m_objectCount, 0);
        struct Frame {
            std::uint64_t object;
            std::vector<std::uint64_t> children;
            std::size_t next = 0;
        };
        std::vector<Frame> stack;

        // The stack is the path from the top object to the one just opened, so its size is the
        // current depth.
        const auto enter = [&](std::uint64_t object) {
            std::optional<std::vector<std::uint64_t>> children = childrenOf(object);
            if (!children)
                return false;
            state[object] = Open;
            stack.push_back(Frame{object, std::move(*children)});
            return int(stack.size()) <= maxNesting;
        };
        std::optional<bool> top = isContainer(m_top);
        if (!top)
            return false;
        if (!*top)
            return true;
        if (!enter(m_top))
            return false;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            // All children are dealt with, so this height is final; the parent, next on the stack,
            // takes it plus one level for this object.
            if (frame.next == frame.children.size()) {
                state[frame.object] = Done;
                const int finished = height[frame.object] + 1;
                stack.pop_back();
                if (!stack.empty())
                    height[stack.back().object] = std::max(height[stack.back().object], finished);
                continue;
            }
            // The index advances before enter() runs, because a push may move the frames and leave
            // `frame` dangling; the next round fetches it afresh.
            const std::uint64_t child = frame.children[frame.next++];
            if (state[child] == Leaf)
                continue;
            if (state[child] == Open)
                return false;   // a cycle nests without end
            if (state[child] == Done) {
                // A finished object is not walked again, only judged at this depth: 60 open
                // containers and a child of height 4 make 60 + 4 + 1 = 65, over a limit of 64.
                if (int(stack.size()) + height[child] + 1 > maxNesting)
                    return false;
                height[frame.object] = std::max(height[frame.object], height[child] + 1);
                continue;
            }
            const std::optional<bool> container = isContainer(child);
            if (!container)
                return false;
            if (!*container) {
                state[child] = Leaf;
                continue;
            }
            if (!enter(child))
                return false;
        }
        return true;
    }

private:
    static constexpr std::size_t kTrailer = 32;
    static constexpr std::size_t kHeader = 8;

    bool readTrailer()
    {
        if (m_size < kHeader + kTrailer)
            return false;
        const unsigned char* trailer = m_bytes + m_size - kTrailer;
        m_offsetWidth = trailer[6];
        m_refWidth = trailer[7];
        m_objectCount = bigEndian(trailer + 8, 8);
        m_top = bigEndian(trailer + 16, 8);
        m_offsetTable = bigEndian(trailer + 24, 8);
        m_end = m_size - kTrailer;
        // A width of 0 would divide by zero below and in childrenOf(); one above 8 would not fit a
        // 64-bit value.
        if (m_offsetWidth < 1 || m_offsetWidth > 8 || m_refWidth < 1 || m_refWidth > 8)
            return false;
        // A table starting past m_end would make the subtraction below wrap around.
        if (m_objectCount == 0 || m_top >= m_objectCount || m_offsetTable < kHeader || m_offsetTable > m_end)
            return false;
        // Dividing avoids the overflow that multiplying a huge count could cause: 100 bytes of
        // room at width 2 allow 50 objects.
        return m_objectCount <= (m_end - m_offsetTable) / m_offsetWidth;
    }

    std::optional<std::uint64_t> offsetOf(std::uint64_t object) const
    {
        // The entry lies inside the table as long as the object number is below m_objectCount; the
        // offset it holds is still unchecked.
        const std::uint64_t offset = bigEndian(m_bytes + m_offsetTable + object * m_offsetWidth, m_offsetWidth);
        if (offset < kHeader || offset >= m_end)
            return std::nullopt;
        return offset;
    }

    // Whether the object is an array, set or dictionary; nothing when its offset is out of range.
    std::optional<bool> isContainer(std::uint64_t object) const
    {
        const std::optional<std::uint64_t> offset = offsetOf(object);
        if (!offset)
            return std::nullopt;
        // The upper half of the marker is the type, the lower half the count that childrenOf()
        // reads.
        const unsigned type = m_bytes[*offset] >> 4;
        return type == 0xA || type == 0xC || type == 0xD;
    }

    std::optional<std::vector<std::uint64_t>> childrenOf(std::uint64_t object) const
    {
        const std::optional<std::uint64_t> offset = offsetOf(object);
        if (!offset)
            return std::nullopt;
        std::uint64_t pos = *offset;
        const unsigned marker = m_bytes[pos++];
        std::uint64_t count = marker & 0x0F;
        if (count == 0x0F) {
            // The count follows as an integer object of 1, 2, 4 or 8 bytes.
            if (pos >= m_end || (m_bytes[pos] >> 4) != 0x1)
                return std::nullopt;
            const std::size_t width = std::size_t(1) << (m_bytes[pos] & 0x03);
            ++pos;
            if (width > m_end - pos)
                return std::nullopt;
            count = bigEndian(m_bytes + pos, width);
            pos += width;
        }
        // A dictionary has a key and a value reference for each entry; both are followed alike.
        const std::uint64_t refs = (marker >> 4) == 0xD ? 2 : 1;
        // Divides for the same reason as the trailer check. Three dictionary entries at width 2
        // need 12 bytes; with 11 left, 11 / 2 / 2 gives 2, and the object is refused.
        if (count > (m_end - pos) / m_refWidth / refs)
            return std::nullopt;
        std::vector<std::uint64_t> children;
        children.reserve(std::size_t(count * refs));
        for (std::uint64_t i = 0; i < count * refs; ++i) {
            const std::uint64_t child = bigEndian(m_bytes + pos + i * m_refWidth, m_refWidth);
            // Checked here so that the walk can index its vectors with any child.
            if (child >= m_objectCount)
                return std::nullopt;
            children.push_back(child);
        }
        return children;
    }

    const unsigned char* m_bytes;
    std::size_t m_size;
    std::size_t m_offsetWidth = 0;
    std::size_t m_refWidth = 0;
    std::uint64_t m_objectCount = 0;
    std::uint64_t m_top = 0;
    std::uint64_t m_offsetTable = 0;
    std::uint64_t m_end = 0;
};

} // namespace

bool propertyListNestingWithin(std::string_view data, int maxNesting)
{
    if (data.starts_with("bplist"))
        return BinaryGraph(data).nestingWithin(maxNesting);
    return xmlNestingWithin(data, maxNesting);
}

} // namespace platform
