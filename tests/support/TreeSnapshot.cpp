/*
 * Records a folder tree as a sorted map from relative path to kind, size, link target and
 * permission bits, so that two moments can be compared. File contents are not read, so a rewrite
 * of equal length compares equal. of() fills the map, without() takes paths out of a copy, and
 * difference() lists what still differs. Stored and asked-for paths both go through relative(),
 * which makes their spellings match.
 */
#include "support/TreeSnapshot.h"

#include <ostream>
#include <system_error>

namespace fs = std::filesystem;

TreeSnapshot TreeSnapshot::of(const fs::path& root)
{
    TreeSnapshot snapshot;
    snapshot.m_root = root;
    std::error_code ec;
    auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        // Describes a link itself, so a link to a folder is stored as 'l' and a dangling one still
        // gets its entry.
        const fs::file_status status = fs::symlink_status(path, ec);
        if (ec)
            break;
        Entry entry;
        entry.permissions = unsigned(status.permissions()) & 07777u;
        switch (status.type()) {
        case fs::file_type::regular:
            entry.kind = 'f';
            entry.size = fs::file_size(path, ec);
            break;
        case fs::file_type::directory:
            entry.kind = 'd';
            break;
        case fs::file_type::symlink:
            entry.kind = 'l';
            entry.target = fs::read_symlink(path, ec).native();
            break;
        default:
            break;
        }
        // A size or link target that cannot be read does not end the walk; the entry is kept all
        // the same.
        ec.clear();
        snapshot.m_entries.emplace(snapshot.relative(path), std::move(entry));
    }
    return snapshot;
}

std::string TreeSnapshot::relative(const fs::path& path) const
{
    return (path.is_absolute() ? path.lexically_relative(m_root) : path).lexically_normal().native();
}

TreeSnapshot TreeSnapshot::without(std::initializer_list<fs::path> paths) const
{
    return without(std::vector<fs::path>(paths));
}

TreeSnapshot TreeSnapshot::without(const std::vector<fs::path>& paths) const
{
    TreeSnapshot kept = *this;
    for (const fs::path& path : paths) {
        const std::string gone = relative(path);
        std::erase_if(kept.m_entries, [&](const auto& entry) {
            const std::string& name = entry.first;
            // With `gone` as "a/b" this drops "a/b" and "a/b/c" but keeps "a/bc", as the character
            // after the prefix must be a slash.
            return name == gone || (name.size() > gone.size() && name.starts_with(gone) && name[gone.size()] == '/');
        });
    }
    return kept;
}

bool TreeSnapshot::contains(const fs::path& path) const
{
    return m_entries.contains(relative(path));
}

std::string TreeSnapshot::difference(const TreeSnapshot& before, const TreeSnapshot& after)
{
    // Gone and changed paths come first, then added ones, each group in path order. Equal entries
    // give an empty string.
    std::string lines;
    for (const auto& [name, entry] : before.m_entries) {
        const auto found = after.m_entries.find(name);
        if (found == after.m_entries.end())
            lines += "- " + name + "\n";
        else if (!(found->second == entry))
            lines += "~ " + name + "\n";
    }
    for (const auto& [name, entry] : after.m_entries)
        if (!before.m_entries.contains(name))
            lines += "+ " + name + "\n";
    return lines;
}

void PrintTo(const TreeSnapshot& snapshot, std::ostream* out)
{
    *out << "tree of " << snapshot.root() << " with " << snapshot.entries().size() << " entries";
}
