/*
 * Reads the package database's text files to tell which package installed a path and which
 * packages are installed. `owners` streams one file list after another and matches whole lines
 * against the wanted paths; `installedPackages` loads the status file and hands its text to
 * `parseStatus`. An unreadable file yields fewer results and no error, so a path without an owner
 * may still belong to a package.
 */
#include "platform/DebianPackages.h"

#include "platform/CancellationToken.h"
#include "platform/DesktopEntry.h"
#include "platform/DirectoryWalker.h"
#include "platform/SmallFile.h"
#include "platform/TextScan.h"

#include <climits>
#include <unordered_set>
#include <vector>

#include <fcntl.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The largest file lists (kernels, documentation) stay far below this.
constexpr std::size_t kMaxListBytes = 64u << 20;
constexpr std::size_t kMaxStatusBytes = 256u << 20;

// "name:arch.list" -> "name"; nothing for other files.
std::optional<std::string> packageOfListFile(std::string_view file)
{
    constexpr std::string_view suffix = ".list";
    if (file.size() <= suffix.size() || file.substr(file.size() - suffix.size()) != suffix)
        return std::nullopt;
    std::string_view name = file.substr(0, file.size() - suffix.size());
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos)
        name = name.substr(0, colon);
    if (!isPlainName(name))
        return std::nullopt;
    return std::string(name);
}

} // namespace

DebianPackageDatabase::DebianPackageDatabase(fs::path root) : m_root(std::move(root)) {}

std::unordered_map<std::string, PackageOwner> DebianPackageDatabase::owners(std::span<const std::string> paths,
                                                                            const CancellationToken& cancel) const
{
    std::unordered_map<std::string, PackageOwner> found;
    // Views into `paths` with duplicates collapsed, so the size check in the loop below can tell
    // when every wanted path has an owner.
    const std::unordered_set<std::string_view> wanted(paths.begin(), paths.end());
    if (wanted.empty())
        return found;
    const std::optional<std::vector<DirectoryEntry>> lists = listDirectory(m_root / "info", true);
    if (!lists)
        return found;
    // Holds views from `wanted`, not from the line handed to the callback, so they stay valid
    // after the reading.
    std::vector<std::string_view> hits;
    for (const DirectoryEntry& list : *lists) {
        if (cancel.isCancelled() || found.size() == wanted.size())
            break;
        const std::optional<std::string> package = packageOfListFile(list.path.filename().native());
        if (!package || !list.metadata || !list.metadata->isRegularFile())
            continue;
        // Line by line: some lists run to megabytes. A list that cannot be read to its end
        // counts for nothing.
        hits.clear();
        const auto read = readLinesAt(AT_FDCWD, list.path.c_str(), kMaxListBytes, [&](std::string_view line) {
            if (const auto hit = wanted.find(line); hit != wanted.end())
                hits.push_back(*hit);
        });
        if (read)
            continue;
        // A folder such as /usr/bin stands in many lists; the first list read keeps it.
        for (const std::string_view hit : hits)
            found.try_emplace(std::string(hit), PackageOwner{*package, list.path});
    }
    return found;
}

std::unordered_map<std::string, DebianPackage> DebianPackageDatabase::parseStatus(std::string_view text)
{
    std::unordered_map<std::string, DebianPackage> packages;
    DebianPackage current;
    bool installed = false;
    // Ends one paragraph: keeps it if installed, then clears everything, so a paragraph without a
    // Version cannot inherit the last one's. A name met twice, as with two architectures, keeps
    // its first paragraph.
    const auto finish = [&] {
        if (installed && isPlainName(current.name))
            packages.try_emplace(current.name, current);
        current = DebianPackage{};
        installed = false;
    };
    while (true) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (text::trimmedBlanks(line).empty()) {
            finish();
        } else if (line.front() != ' ' && line.front() != '\t') {
            // Only lines starting at the margin get here; an indented one continues the field
            // above it, and a description may well contain a colon.
            const std::size_t colon = line.find(':');
            if (colon != std::string_view::npos) {
                const std::string_view field = line.substr(0, colon);
                const std::string_view value = text::trimmedBlanks(line.substr(colon + 1));
                if (field == "Package") {
                    current.name = std::string(value);
                } else if (field == "Status") {
                    // "install ok installed", "hold ok installed": the last word is the state.
                    const std::size_t space = value.rfind(' ');
                    // "deinstall ok config-files" ends in another word and so does not count.
                    installed = value.substr(space == std::string_view::npos ? 0 : space + 1) == "installed";
                } else if (field == "Version") {
                    current.version = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
                } else if (field == "Installed-Size") {
                    std::int64_t kib = 0;
                    bool digits = !value.empty();
                    for (const char c : value) {
                        // Checked before the digit is added: INT64_MAX / 1024 is 9007199254740991,
                        // so `kib` may be at most 900719925474098, which grows to 9007199254740989
                        // at most and still fits once multiplied by 1024.
                        if (c < '0' || c > '9' || kib > (INT64_MAX / 1024 - 9) / 10) {
                            digits = false;
                            break;
                        }
                        kib = kib * 10 + (c - '0');
                    }
                    // "1234" gives 1263616 bytes; a malformed size gives 0 and the package stays.
                    current.installedBytes = digits ? kib * 1024 : 0;
                }
            }
        }
        // Must come before the next step: npos + 1 is 0, which would remove nothing and loop
        // forever.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    // The last paragraph may have no blank line after it.
    finish();
    return packages;
}

std::unordered_map<std::string, DebianPackage> DebianPackageDatabase::installedPackages() const
{
    const SmallFileRead status = readSmallFile(m_root / "status", kMaxStatusBytes);
    if (!status)
        return {};
    return parseStatus(*status);
}

} // namespace platform
