#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CancellationToken;

// What the Debian package database says about installed packages, read from its folder
// (/var/lib/dpkg, a fixture in tests): which package installed a file (info/<package>.list)
// and each installed package's version and size (status). Only read; nothing is run.
namespace platform {

struct DebianPackage {
    std::string name;
    QString version;
    // Installed-Size, which the database keeps in KiB.
    std::int64_t installedBytes = 0;

    friend bool operator==(const DebianPackage&, const DebianPackage&) = default;
};

// The package that installed a file, and the package's file list, whose dates tell when it was
// installed.
struct PackageOwner {
    std::string package;
    std::filesystem::path listFile;

    friend bool operator==(const PackageOwner&, const PackageOwner&) = default;
};

class DebianPackageDatabase {
public:
    explicit DebianPackageDatabase(std::filesystem::path root = "/var/lib/dpkg");

    const std::filesystem::path& root() const { return m_root; }

    // For each of `paths` (spelled as the lists spell them) that some package installed, that
    // package (its name without ":architecture"). One pass over every file list; stops early,
    // with what it found, once `cancel` trips.
    std::unordered_map<std::string, PackageOwner> owners(std::span<const std::string> paths,
                                                         const CancellationToken& cancel) const;

    // The installed packages of the status file, by name.
    std::unordered_map<std::string, DebianPackage> installedPackages() const;

    // The installed packages described by a status file's text.
    static std::unordered_map<std::string, DebianPackage> parseStatus(std::string_view text);

private:
    std::filesystem::path m_root;
};

} // namespace platform
