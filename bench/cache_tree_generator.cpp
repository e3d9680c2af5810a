// Writes a realistic cache tree for the benchmarks: cache_tree_generator <folder> [files] [folders]
#include "cache_tree_generator.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [files=200000] [folders=5000]\n", argv[0]);
        return 2;
    }
    bench::CacheTreeShape shape;
    if (argc > 2)
        shape.files = std::atoi(argv[2]);
    if (argc > 3)
        shape.folders = std::atoi(argv[3]);
    // The folder count includes the application folders, so with the default 60 a request for 59
    // is refused and 60 gives no nested ones.
    if (shape.files < 0 || shape.folders < shape.applicationFolders) {
        std::fprintf(stderr, "need at least %d folders\n", shape.applicationFolders);
        return 2;
    }
    const bench::CacheTreeStats stats = bench::generateCacheTree(argv[1], shape);
    std::printf("%d files in %d folders, %.1f MB\n", stats.files, stats.folders, static_cast<double>(stats.bytes) / 1e6);
    // Any file that could not be written makes the run fail; missing folders show only in the
    // printed count.
    return stats.files == shape.files ? 0 : 1;
}
