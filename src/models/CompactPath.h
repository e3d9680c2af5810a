#pragma once

#include <filesystem>
#include <ostream>
#include <string>

// A path held as its bytes alone, for records kept by the thousand (every file of a duplicates
// result). A std::filesystem::path also keeps each of its components parsed and allocated, which
// costs several times the text itself. Converts to and from std::filesystem::path; the bytes are
// kept exactly as given, whatever their encoding.
class CompactPath {
public:
    CompactPath() = default;
    CompactPath(const std::filesystem::path& path) : m_text(path.native()) {}  // NOLINT: converts like a path
    CompactPath(std::string text) : m_text(std::move(text)) {}                 // NOLINT
    CompactPath(const char* text) : m_text(text) {}                            // NOLINT

    operator std::filesystem::path() const { return path(); }  // NOLINT: used where a path is asked for
    std::filesystem::path path() const { return std::filesystem::path(m_text); }

    const std::string& native() const { return m_text; }
    const char* c_str() const { return m_text.c_str(); }
    bool empty() const { return m_text.empty(); }
    std::filesystem::path filename() const { return path().filename(); }
    std::filesystem::path parent_path() const { return path().parent_path(); }

    // Equal bytes between two compact paths; against a std::filesystem::path, as that compares
    // (component by component).
    friend bool operator==(const CompactPath&, const CompactPath&) = default;
    friend bool operator==(const CompactPath& a, const std::filesystem::path& b) { return b.compare(a.m_text) == 0; }
    friend bool operator==(const CompactPath& a, const char* b) { return std::filesystem::path(b).compare(a.m_text) == 0; }

    friend std::ostream& operator<<(std::ostream& out, const CompactPath& path) { return out << path.path(); }

private:
    std::string m_text;
};
