#pragma once

#include <QUrl>

#include <filesystem>
#include <memory>
#include <vector>

class QWidget;

// Shows a file in the desktop's file manager with the file selected. Rows ask it through this
// seam so tests can watch the request without a file manager.
class RevealService {
public:
    virtual ~RevealService() = default;
    // Never waits for the file manager and never writes to standard error. `from` is the widget
    // that asked: when nothing on this desktop can show the file, a short message says so over
    // its window.
    virtual void reveal(const std::filesystem::path& path, QWidget* from) = 0;
    // Opens `folder` itself in the file manager, on the same terms: when nothing can, the
    // message says so over the window of `from`. A service that only reveals shows the folder
    // selected in its parent.
    virtual void openFolder(const std::filesystem::path& folder, QWidget* from) { reveal(folder, from); }

    // The desktop's, made from this session: the file manager's ShowItems call on the session
    // bus, else the parent folder opened with the desktop's default handler, else the message.
    // Main thread.
    static RevealService& desktop();

    // What the desktop's reveal may use.
    struct Means {
        // A session bus to ask. Without one no bus is touched at all (none is autolaunched).
        bool sessionBus = false;
        // Where the programs that open a folder with its default handler are looked for, in order.
        std::vector<std::filesystem::path> toolFolders;
    };
    static Means sessionMeans();
    static std::unique_ptr<RevealService> desktop(Means means);

    // A file URL that spells the path's bytes exactly (percent-encoded), names that are not
    // UTF-8 included.
    static QUrl fileUrl(const std::filesystem::path& path);
    // The folder that holds `path` (the path itself when it has no parent).
    static QUrl parentFolderUrl(const std::filesystem::path& path);

    // Says that nothing can show the file, for a few seconds over the window of `from` (the
    // active window when `from` is gone). The text of the message shown over `window`, empty
    // when there is none.
    static void sayNothingCanShow(QWidget* from);
    static QString shownMessage(const QWidget* window);
};
