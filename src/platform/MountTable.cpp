/*
 * Turns the kernel's mountinfo text into entries, picks the entry a file belongs to, and finds the
 * label of a block device. Text flows from readMountTable through parseMountInfo, which splits
 * each line, rejects malformed ones and undoes the escapes. mountFor then searches such a table by
 * device number and path, and the source of the entry it returns is in the form labelOfDevice
 * takes. Nothing is cached between calls, so a table is a snapshot of the moment it was read.
 */
#include "platform/MountTable.h"

#include "platform/ProcFs.h"

#include <iterator>
#include <sstream>
#include <system_error>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The views point into `line`, so its text must outlive the result. Runs of spaces give no empty
// fields.
std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', pos);
        if (start == std::string_view::npos)
            break;
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos)
            end = line.size();
        fields.push_back(line.substr(start, end - start));
        pos = end;
    }
    return fields;
}

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

// The kernel writes space, tab, newline and backslash in mount fields as \ooo.
std::string unescapeOctal(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // All three digits must be there, so a backslash too near the end, or before anything
        // else, is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2])
            && isOctal(field[i + 3])) {
            // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a space.
            out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Negative, so callers can tell a non-digit from the digit 0.
    return -1;
}

// udev writes unsafe bytes of a label as \xHH ("My\x20Disk").
std::string unescapeUdev(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hexValue(name[i + 2]) >= 0
            && hexValue(name[i + 3]) >= 0) {
            // For \x20 this is 2 * 16 + 0 = 32, a space.
            out.push_back(static_cast<char>(hexValue(name[i + 2]) * 16 + hexValue(name[i + 3])));
            i += 3;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

// Takes "8:2" apart at the colon. Both halves must be non-empty decimal digits, so "8:" or "8:x"
// gives nothing.
std::optional<std::uint64_t> parseDevice(std::string_view field)
{
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    unsigned major = 0;
    unsigned minor = 0;
    const auto number = [](std::string_view digits, unsigned& value) {
        if (digits.empty())
            return false;
        value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        return true;
    };
    if (!number(field.substr(0, colon), major) || !number(field.substr(colon + 1), minor))
        return std::nullopt;
    return static_cast<std::uint64_t>(makedev(major, minor));
}

// `path` with `systemRoot` in place of "/".
fs::path underRoot(const fs::path& systemRoot, const fs::path& path)
{
    // Joining an absolute path with `/` would discard systemRoot, so the leading slash goes first:
    // "/dev/sda2" under "/tmp/t" becomes "/tmp/t/dev/sda2".
    return path.is_absolute() ? systemRoot / path.relative_path() : systemRoot / path;
}

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text)
{
    // <id> <parent> <major:minor> <root> <mount point> <options> [optional fields…] - <type> <source> <super options>
    std::vector<MountEntry> table;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::vector<std::string_view> fields = fieldsOf(text.substr(pos, end - pos));
        // Advanced before the checks below, so that skipping a line still moves on to the next.
        pos = end + 1;

        if (fields.size() < 7)
            continue;
        const std::optional<std::uint64_t> device = parseDevice(fields[2]);
        if (!device)
            continue;
        // The optional fields vary in number, so the "-" is searched for after the six fixed ones.
        // With a single optional field it is at index 7, the type at 8 and the source at 9.
        std::size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-")
            ++separator;
        // Also catches a line without "-", where separator has reached fields.size().
        if (separator + 2 >= fields.size())
            continue;
        table.push_back(MountEntry{*device, unescapeOctal(fields[4]), unescapeOctal(fields[separator + 1]),
                                   unescapeOctal(fields[separator + 2])});
    }
    return table;
}

std::vector<MountEntry> readMountTable(const fs::path& systemRoot)
{
    const std::optional<std::string> text = ProcFs(systemRoot).read("proc/self/mountinfo");
    if (!text)
        return {};
    return parseMountInfo(*text);
}

std::optional<MountEntry> mountFor(std::span<const MountEntry> table, std::uint64_t device, const fs::path& path)
{
    const fs::path wanted = path.lexically_normal();
    std::optional<MountEntry> exact;
    std::optional<MountEntry> holding;
    std::size_t holdingDepth = 0;
    for (const MountEntry& entry : table) {
        if (entry.device != device)
            continue;
        const fs::path point = fs::path(entry.mountPoint).lexically_normal();
        if (point == wanted) {
            // Overwritten by each later match, so the last mount at this very path remains.
            exact = entry;
            continue;
        }
        // Whole components only: /data is no mount point of /database.
        const fs::path relative = wanted.lexically_relative(point);
        // A path outside the mount point climbs first: /database relative to /data is
        // "../database".
        if (relative.empty() || *relative.begin() == "..")
            continue;
        const std::size_t depth = static_cast<std::size_t>(std::distance(point.begin(), point.end()));
        // The deepest mount point wins whatever the order: for /a/b/c, /a/b (three components with
        // the root) beats /a (two). The >= lets a later entry replace one of equal depth.
        if (!holding || depth >= holdingDepth) {
            holding = entry;
            holdingDepth = depth;
        }
    }
    return exact ? exact : holding;
}

std::optional<std::string> labelOfDevice(const fs::path& systemRoot, const std::string& source)
{
    if (source.empty() || source.front() != '/')
        return std::nullopt;
    std::error_code ec;
    // Links are resolved on both sides, here and for each label, so that the two real paths can be
    // compared.
    const fs::path device = fs::canonical(underRoot(systemRoot, source), ec);
    if (ec)
        return std::nullopt;
    struct stat deviceStat;
    // deviceStat is filled only when stat succeeds; the loop reads it only when this is true.
    const bool isBlockDevice = ::stat(device.c_str(), &deviceStat) == 0 && S_ISBLK(deviceStat.st_mode);

    const fs::path labels = systemRoot / "dev/disk/by-label";
    // A missing label folder sets ec, which ends the loop before its first pass.
    for (fs::directory_iterator it(labels, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, which would end the loop: one dangling label must not hide the
        // others.
        std::error_code linkError;
        const fs::path target = fs::canonical(it->path(), linkError);
        if (linkError)
            continue;
        bool same = target == device;
        // /dev/root and the like name the same device by another path.
        if (!same && isBlockDevice) {
            struct stat targetStat;
            // st_rdev is the device a node stands for; st_dev would only name the file system
            // holding the node.
            same = ::stat(target.c_str(), &targetStat) == 0 && S_ISBLK(targetStat.st_mode)
                && targetStat.st_rdev == deviceStat.st_rdev;
        }
        if (same)
            return unescapeUdev(it->path().filename().native());
    }
    return std::nullopt;
}

} // namespace platform
