#pragma once

// Builds a tree shaped like a user's cache folder: a few dozen application folders, each with
// nested folders of uneven depth, and many files, most of them small. Sizes are reserved with
// posix_fallocate, so every file takes real blocks on disk without the cost of writing them.
// Deterministic for a given seed, so runs on two machines compare.

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace bench {

struct CacheTreeShape {
    int files = 200'000;
    int folders = 5'000;          // the application folders included
    int applicationFolders = 60;  // direct children of the root
    std::uint32_t seed = 20240601;
};

struct CacheTreeStats {
    int files = 0;
    int folders = 0;
    std::int64_t bytes = 0;  // logical bytes reserved
};

// A size drawn from a mix that leans heavily on small files, as caches do.
inline std::int64_t drawSize(std::mt19937& random)
{
    std::uniform_int_distribution<int> bucket(0, 999);
    const int b = bucket(random);
    const auto between = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    if (b < 850)
        return between(0, 4 * 1024);
    if (b < 990)
        return between(4 * 1024, 32 * 1024);
    return between(32 * 1024, 1024 * 1024);
}

inline bool writeSizedFile(const std::filesystem::path& path, std::int64_t size)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    if (size > 0 && ::posix_fallocate(fd, 0, static_cast<off_t>(size)) != 0) {
        // A file system without fallocate: write the bytes instead.
        const std::string block(64 * 1024, 'c');
        for (std::int64_t left = size; left > 0 && ok;) {
            const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
            ok = ::write(fd, block.data(), chunk) == static_cast<ssize_t>(chunk);
            left -= static_cast<std::int64_t>(chunk);
        }
    }
    ::close(fd);
    return ok;
}

// Creates the tree below `root` (which must not exist yet or be empty). Nothing is thrown;
// failures show as fewer files in the returned counts.
inline CacheTreeStats generateCacheTree(const std::filesystem::path& root, const CacheTreeShape& shape)
{
    std::mt19937 random(shape.seed);
    CacheTreeStats stats;
    std::error_code ec;
    std::filesystem::create_directories(root, ec);

    // Folders: the application folders first, then each further folder under a random earlier
    // one of a random application, which gives uneven depths.
    std::vector<std::filesystem::path> folders;
    std::vector<std::vector<std::size_t>> byApplication(static_cast<std::size_t>(shape.applicationFolders));
    for (int a = 0; a < shape.applicationFolders; ++a) {
        folders.push_back(root / ("com.example.app" + std::to_string(a)));
        byApplication[static_cast<std::size_t>(a)].push_back(folders.size() - 1);
    }
    std::uniform_int_distribution<int> pickApplication(0, shape.applicationFolders - 1);
    for (int f = shape.applicationFolders; f < shape.folders; ++f) {
        std::vector<std::size_t>& own = byApplication[static_cast<std::size_t>(pickApplication(random))];
        const std::size_t parent = own[std::uniform_int_distribution<std::size_t>(0, own.size() - 1)(random)];
        folders.push_back(folders[parent] / ("d" + std::to_string(f)));
        own.push_back(folders.size() - 1);
    }
    for (const std::filesystem::path& folder : folders)
        if (std::filesystem::create_directories(folder, ec) || std::filesystem::is_directory(folder, ec))
            ++stats.folders;

    // Files: spread over all folders, a few folders holding many (a squared draw skews the pick).
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < shape.files; ++i) {
        const double u = unit(random);
        const auto index = static_cast<std::size_t>(u * u * static_cast<double>(folders.size()));
        const std::int64_t size = drawSize(random);
        const std::filesystem::path file =
            folders[std::min(index, folders.size() - 1)] / ((i % 11 == 0 ? ".f" : "f") + std::to_string(i));
        if (writeSizedFile(file, size)) {
            ++stats.files;
            stats.bytes += size;
        }
    }
    return stats;
}

} // namespace bench
