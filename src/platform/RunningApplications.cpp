/*
 * Turns the user's processes into a set of bundle identifiers. The walk over the proc folder
 * yields executables; each is first looked up through its enclosing *.app folder and, failing
 * that, in a fixed table of browser names. Results are remembered per executable for the length of
 * one call, so the next call reads everything anew. An Info.plist passes a size cap and a nesting
 * check before libplist parses it.
 */
#include "platform/RunningApplications.h"

#include "platform/PropertyListDepth.h"
#include "platform/SmallFile.h"
#include "platform/UserProcessWalk.h"

#include <plist/plist.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>

namespace platform {

namespace {

// The browsers' executables as their Linux packages install them (Debian, the vendors' own
// packages of every release channel, Flatpak and Snap builds). The desktop browser without a
// Linux build has no entry.
struct BrowserExecutable {
    std::string_view name;
    const char* identifier;
};

constexpr const char* kChromium = "org.chromium.Chromium";

// Names are matched exactly, case included. The array size has to follow the rows: a size too
// large would leave entries with an empty name and a null identifier.
constexpr std::array<BrowserExecutable, 15> kBrowserExecutables{{
    {"firefox", "org.mozilla.firefox"},
    {"firefox-esr", "org.mozilla.firefox"},
    {"firefox-bin", "org.mozilla.firefox"},
    {"chrome", "com.google.Chrome"},
    {"google-chrome", "com.google.Chrome"},
    {"google-chrome-stable", "com.google.Chrome"},
    {"google-chrome-beta", "com.google.Chrome"},
    {"google-chrome-unstable", "com.google.Chrome"},
    {"chromium", kChromium},
    {"chromium-browser", kChromium},
    {"msedge", "com.microsoft.edgemac"},
    {"microsoft-edge", "com.microsoft.edgemac"},
    {"microsoft-edge-stable", "com.microsoft.edgemac"},
    {"microsoft-edge-beta", "com.microsoft.edgemac"},
    {"microsoft-edge-dev", "com.microsoft.edgemac"},
}};

// Chromium's Snap and Flatpak run an executable called "chrome" from a folder of Chromium's
// own (/snap/chromium/<rev>/usr/lib/chromium-browser/chrome, /app/chromium/chrome).
bool liesInChromiumFolder(const std::filesystem::path& executable)
{
    // Whole path components are compared, so a folder such as "chromium-data" does not match.
    for (const std::filesystem::path& component : executable.parent_path())
        if (component == "chromium" || component == "chromium-browser")
            return true;
    return false;
}

// Bundle descriptions are small; anything bigger is not one.
constexpr std::size_t kMaxInfoPlistBytes = 4 * 1024 * 1024;

// Freeing the root node frees the whole tree, so only the root is ever held by this deleter.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};

bool isAppBundleName(const std::string& name)
{
    // A bare ".app" has no name before the suffix and is not taken as a bundle.
    if (name.size() <= 4)
        return false;
    const std::string_view tail = std::string_view(name).substr(name.size() - 4);
    return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'a'
        && std::tolower(static_cast<unsigned char>(tail[2])) == 'p'
        && std::tolower(static_cast<unsigned char>(tail[3])) == 'p';
}

std::optional<QString> identifierInInfoPlist(const std::filesystem::path& infoPlist)
{
    const SmallFileRead data = readSmallFile(infoPlist, kMaxInfoPlistBytes);
    // The nesting check has to precede plist_from_memory(), which would otherwise meet input of
    // any depth.
    if (!data || data->empty() || !propertyListNestingWithin(*data))
        return std::nullopt;
    // Stays null when parsing fails, which the check on root catches. The size cap of 4 MiB keeps
    // the cast to 32 bits lossless.
    plist_t raw = nullptr;
    plist_from_memory(data->data(), static_cast<uint32_t>(data->size()), &raw);
    const std::unique_ptr<void, PlistDeleter> root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;
    // The node still belongs to root and must not be freed by itself.
    plist_t node = plist_dict_get_item(root.get(), "CFBundleIdentifier");
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char* text = nullptr;
    plist_get_string_val(node, &text);
    if (!text)
        return std::nullopt;
    // The text is a copy made by libplist for the caller; it is converted before being released.
    QString identifier = QString::fromUtf8(text);
    std::free(text);
    if (identifier.isEmpty())
        return std::nullopt;
    return identifier;
}

std::optional<QString> identifierForExecutable(const std::filesystem::path& executable)
{
    // A bundle without a usable identifier also falls through to the browser table.
    if (std::optional<QString> identifier = bundleIdentifierForExecutable(executable))
        return identifier;
    return browserIdentifierForExecutable(executable);
}

} // namespace

ProcRunningApplications::ProcRunningApplications(std::filesystem::path procRoot, uid_t user)
    : m_procRoot(std::move(procRoot)), m_user(user)
{
}

QSet<QString> ProcRunningApplications::bundleIdentifiers() const
{
    QSet<QString> identifiers;
    // Many processes share an executable (a browser runs dozens): each is looked up once.
    std::unordered_map<std::string, std::optional<QString>> known;
    UserProcessWalk(m_procRoot, m_user).forEach([&](const UserProcessWalk::Process& process) {
        auto found = known.find(process.executable);
        // Failed lookups are stored too, as an empty optional, so they are not repeated for the
        // next process of the same executable.
        if (found == known.end())
            found = known.emplace(process.executable, identifierForExecutable(process.executable)).first;
        if (found->second)
            identifiers.insert(*found->second);
    });
    return identifiers;
}

std::shared_ptr<const RunningApplications> systemRunningApplications()
{
    return std::make_shared<ProcRunningApplications>();
}

std::optional<QString> browserIdentifierForExecutable(const std::filesystem::path& executable)
{
    const std::string name = executable.filename().native();
    // Has to come before the table, where "chrome" stands for Google Chrome.
    if (name == "chrome" && liesInChromiumFolder(executable))
        return QString::fromLatin1(kChromium);
    for (const BrowserExecutable& entry : kBrowserExecutables)
        if (entry.name == name)
            return QString::fromLatin1(entry.identifier);
    return std::nullopt;
}

std::optional<QString> bundleIdentifierForExecutable(const std::filesystem::path& executable)
{
    std::filesystem::path folder = executable.parent_path();
    // Ends at "/" or at an empty path. The parent of "/" is "/" itself, so testing for an empty
    // path alone would loop forever.
    while (folder.has_relative_path()) {
        // The innermost bundle decides, even when it yields nothing: for
        // /x/Outer.app/y/Inner.app/z only Inner.app is read.
        if (isAppBundleName(folder.filename().native()))
            return identifierInInfoPlist(folder / "Contents" / "Info.plist");
        folder = folder.parent_path();
    }
    return std::nullopt;
}

} // namespace platform
