/*
 * Lists a user's processes and works out which Flatpak application, if any, each one runs for. A
 * snapshot walks the process folders, reads up to two small files in each and hands their text to
 * the two parsers. Both parsers cut views out of that text line by line and copy nothing until an
 * id has passed the shared character check. No result is kept between snapshots, so each one reads
 * the files afresh.
 */
#include "platform/UserProcesses.h"

#include "platform/SmallFile.h"
#include "platform/UserProcessWalk.h"

#include <string_view>

namespace platform {

namespace {

// .flatpak-info and cgroup files are a few hundred bytes.
constexpr std::size_t kMaxInfoBytes = 64 * 1024;

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// An application id as Flatpak allows them: letters, digits, "_", "-" and ".", not empty.
std::optional<QString> plainId(std::string_view id)
{
    if (id.empty() || id.size() > 255)
        return std::nullopt;
    for (const char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-' || c == '.';
        if (!ok)
            return std::nullopt;
    }
    // Only ASCII is left at this point, so the Latin-1 conversion is exact.
    return QString::fromLatin1(id.data(), qsizetype(id.size()));
}

} // namespace

std::optional<QString> flatpakIdFromInfo(std::string_view info)
{
    bool inApplication = false;
    while (!info.empty()) {
        const std::size_t end = info.find('\n');
        const std::string_view line = trimmed(info.substr(0, end));
        // The last line may lack a newline. Without the test, npos + 1 would wrap to 0 and the
        // loop would read the same text for ever.
        info = end == std::string_view::npos ? std::string_view() : info.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inApplication = line == "[Application]";
            continue;
        }
        const std::size_t equals = line.find('=');
        // The first "name" in the group decides: if its value is not a plain id the result is
        // empty, and later lines are not tried.
        if (inApplication && equals != std::string_view::npos && trimmed(line.substr(0, equals)) == "name")
            return plainId(trimmed(line.substr(equals + 1)));
    }
    return std::nullopt;
}

std::optional<QString> flatpakIdFromCgroup(std::string_view cgroup)
{
    constexpr std::string_view prefix = "app-flatpak-";
    constexpr std::string_view suffix = ".scope";
    std::optional<QString> found;
    while (!cgroup.empty()) {
        const std::size_t end = cgroup.find('\n');
        std::string_view line = trimmed(cgroup.substr(0, end));
        cgroup = end == std::string_view::npos ? std::string_view() : cgroup.substr(end + 1);
        // The unit is the path's last component: …/app.slice/app-flatpak-org.gnome.Maps-4021.scope
        const std::size_t slash = line.rfind('/');
        if (slash != std::string_view::npos)
            line.remove_prefix(slash + 1);
        // The prefix holds no "." and the suffix starts with one, so the two cannot overlap and
        // the length subtracted below cannot wrap.
        if (!line.starts_with(prefix) || !line.ends_with(suffix))
            continue;
        std::string_view id = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
        // The trailing "-<number>" is the instance, not part of the id.
        const std::size_t dash = id.rfind('-');
        if (dash == std::string_view::npos || dash + 1 == id.size())
            continue;
        const std::string_view instance = id.substr(dash + 1);
        if (instance.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        // A later line with an unusable id leaves an earlier find in place.
        if (std::optional<QString> plain = plainId(id.substr(0, dash)))
            found = std::move(plain);
    }
    return found;
}

ProcUserProcesses::ProcUserProcesses(std::filesystem::path procRoot, uid_t user)
    : m_procRoot(std::move(procRoot)), m_user(user)
{
}

std::vector<UserProcess> ProcUserProcesses::snapshot() const
{
    std::vector<UserProcess> processes;
    UserProcessWalk(m_procRoot, m_user).forEach([&](const UserProcessWalk::Process& walked) {
        UserProcess process;
        process.pid = walked.pid;
        process.executable = walked.executable;
        if (const SmallFileRead info = readSmallFile(walked.folder / "root" / ".flatpak-info", kMaxInfoBytes))
            process.flatpakId = flatpakIdFromInfo(*info);
        // Reached when the info file could not be read and also when it named no usable id. If the
        // cgroup gives none either, the process is still listed, without an id.
        if (!process.flatpakId)
            if (const SmallFileRead cgroup = readSmallFile(walked.folder / "cgroup", kMaxInfoBytes))
                process.flatpakId = flatpakIdFromCgroup(*cgroup);
        processes.push_back(std::move(process));
    });
    return processes;
}

} // namespace platform
