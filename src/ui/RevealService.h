#pragma once

#include <QUrl>

#include <filesystem>

// Shows a file in the desktop's file manager with the file selected. Rows ask it through this
// seam so tests can watch the request without a file manager.
class RevealService {
public:
    virtual ~RevealService() = default;
    // Never fails visibly and never waits for the file manager.
    virtual void reveal(const std::filesystem::path& path) = 0;

    // The desktop's: the file manager's ShowItems call on the session bus, else the parent
    // folder opened with the desktop's default handler. Main thread.
    static RevealService& desktop();

    // A file URL that spells the path's bytes exactly (percent-encoded), names that are not
    // UTF-8 included.
    static QUrl fileUrl(const std::filesystem::path& path);
    // The folder that holds `path` (the path itself when it has no parent).
    static QUrl parentFolderUrl(const std::filesystem::path& path);
};
