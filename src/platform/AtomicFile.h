#pragma once

#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace platform {

// Writes all of `bytes` to `fd`, going on after interrupted and short writes. Returns 0 or the
// errno of the write that failed.
int writeAll(int fd, std::string_view bytes);

// Replaces `file` with `bytes` so that a reader, or the file after a crash or power cut, holds
// either the old contents or the new, never a mix: a temporary file beside it gets permission
// bits `mode`, the bytes and an fsync, then is renamed over `file`, and the folder is synced so
// the rename lasts. A symbolic link at `file` is replaced, never written through. The folder
// must exist. Returns 0 or an errno; on failure the temporary file is gone and `file` untouched.
int writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode);

} // namespace platform
