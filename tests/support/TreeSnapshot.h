#pragma once

// What a folder tree holds, to check that an operation changed only what it should:
//
//     const TreeSnapshot before = TreeSnapshot::of(fixture.home());
//     … remove the chosen items …
//     const TreeSnapshot after = TreeSnapshot::of(fixture.home());
//     const auto trash = fixture.dataHome() / "Trash";
//     EXPECT_EQ(after.without({trash}), before.without({chosen, trash}))
//         << TreeSnapshot::difference(before.without({chosen, trash}), after.without({trash}));
//
// Each entry below the root (not the root itself) is kept by its path relative to the root,
// with its kind, its size for files, its target for links and its permission bits; links are
// never followed. Compared with ==; gtest prints a snapshot as its entry count, and
// difference() names the entries that differ.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

class TreeSnapshot {
public:
    struct Entry {
        char kind = '?';            // 'f' file, 'd' folder, 'l' link, '?' anything else
        std::uintmax_t size = 0;    // files only
        std::string target;         // links only
        unsigned permissions = 0;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // Walks `root` now. An unreadable folder is kept as an entry without children.
    static TreeSnapshot of(const std::filesystem::path& root);

    // The same snapshot without `paths` (absolute, or relative to the root) and everything
    // below them.
    TreeSnapshot without(std::initializer_list<std::filesystem::path> paths) const;
    TreeSnapshot without(const std::vector<std::filesystem::path>& paths) const;

    bool contains(const std::filesystem::path& path) const;
    const std::map<std::string, Entry>& entries() const { return m_entries; }
    const std::filesystem::path& root() const { return m_root; }

    // The relative paths that were added, went, or changed between `before` and `after`, one
    // per line, marked "+", "-" or "~".
    static std::string difference(const TreeSnapshot& before, const TreeSnapshot& after);

    friend bool operator==(const TreeSnapshot& a, const TreeSnapshot& b) { return a.m_entries == b.m_entries; }

private:
    std::string relative(const std::filesystem::path& path) const;

    std::filesystem::path m_root;
    std::map<std::string, Entry> m_entries;
};

// gtest's printer: the root and the number of entries (difference() says which differ).
void PrintTo(const TreeSnapshot& snapshot, std::ostream* out);
