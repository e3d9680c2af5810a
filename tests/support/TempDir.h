#pragma once

#include <filesystem>
#include <string_view>

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes away. Fixtures build their homes and trees inside it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }

    // Creates the parent folders and a file holding `bytes` bytes of 'x' (or the given text).
    std::filesystem::path writeFile(const std::filesystem::path& relative, std::size_t bytes) const;
    std::filesystem::path writeText(const std::filesystem::path& relative, std::string_view text) const;
    std::filesystem::path makeDir(const std::filesystem::path& relative) const;

private:
    std::filesystem::path m_path;
};
