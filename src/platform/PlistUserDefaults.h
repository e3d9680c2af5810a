#pragma once

#include "platform/UserDefaults.h"

#include <filesystem>

namespace platform {

// User defaults kept in an XML property list. Every change rewrites the whole file atomically
// (temporary file beside it, fsync, rename), so a crash leaves either the old settings or the new
// ones, never a half-written or empty file. Keys are the settings' own names; the registration
// domain stays in memory.
//
// Types survive a round trip: bool ↔ <true/>/<false/>, integers ↔ <integer> (read back as
// qint64), double ↔ <real>, QString ↔ <string>, QByteArray ↔ <data>, QDateTime ↔ <date> (whole
// seconds), QVariantMap ↔ <dict>, lists ↔ <array> (an array of strings only reads back as a
// QStringList, any other as a QVariantList).
class PlistUserDefaults : public MemoryUserDefaults {
public:
    // Loads the file when it exists. A missing, unreadable or corrupt file loads as empty and is
    // left untouched until the next change writes the settings out again.
    explicit PlistUserDefaults(std::filesystem::path file);

    const std::filesystem::path& file() const { return m_file; }

    // errno of the last failed write, 0 after a successful one. The values stay in memory either way.
    int lastWriteError() const;

    // The settings file of the current user: <config home>/fernsby/settings.plist, the config
    // home of the desktop's locations table ($XDG_CONFIG_HOME when acceptable, else ~/.config).
    static std::filesystem::path standardFile();

protected:
    void persistLocked(const QVariantMap& stored) override;

private:
    std::filesystem::path m_file;
    int m_lastWriteError = 0;   // guarded by m_mutex
};

} // namespace platform
