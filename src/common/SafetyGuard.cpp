#include "common/SafetyGuard.h"

#include "common/BrowserDataCatalog.h"
#include "common/Localized.h"
#include "models/BrowserDataKind.h"
#include "models/BrowserKind.h"
#include "platform/CurrentExecutable.h"
#include "platform/DesktopLocations.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "platform/PinnedItem.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace fs = std::filesystem;

using platform::isSameOrInside;
using platform::liesInside;
using platform::samePath;

// One allowed root: where it is as built (`path`), and how to build it again on the resolved
// form of its base (`base` joined with `relative`), which is what a resolved candidate is
// compared with.
struct SafetyGuard::Root {
    fs::path path;
    fs::path base;
    fs::path relative;
    QString name;  // the argument of "guard.root"; empty for a root whose refusal names it itself
    const char* refusal = "guard.root";

    // `relative` joined to the resolved base; nothing when the base cannot be resolved.
    std::optional<fs::path> onResolvedBase() const
    {
        const std::optional<fs::path> resolvedBase = platform::resolvedPath(base);
        if (!resolvedBase)
            return std::nullopt;
        return relative.empty() ? *resolvedBase : platform::standardized(*resolvedBase / relative);
    }
};

// Everything a decision reads besides the candidate itself: the locations table, the home and
// the running program in both forms, and the scope's roots with their resolved forms.
struct SafetyGuard::Context {
    struct ResolvedRoot {
        Root root;
        std::optional<fs::path> resolved;         // the root fully resolved
        std::optional<fs::path> onResolvedBase;   // the root built on its resolved base
        // The browsers' cache folders (indices into browserCaches) that can touch a path lying
        // strictly inside this root, as built and on its resolved base: those on the same line
        // of descent as the root in either form. The others are never tested for such a path.
        std::vector<std::size_t> browserCaches;
    };

    platform::DesktopLocations locations;
    std::optional<fs::path> resolvedHome;
    std::vector<fs::path> application;   // the running program as given and resolved; empty when unknown
    std::vector<ResolvedRoot> roots;
    // Under cleaning: the browsers' cache folders, each with its form on the resolved home.
    std::vector<std::pair<fs::path, std::optional<fs::path>>> browserCaches;
    // Under browser data: every catalogue entry, standardized.
    std::unordered_set<std::string> catalogue;
};

// What a frozen policy keeps for its batch: a context per scope and every folder it resolved,
// looked up by the folder's spelling without making a string of it.
struct SafetyGuard::BatchCache {
    struct SpellingHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
    };
    // False in a policy for removals, which resolves every path afresh.
    bool remembersFolders = true;
    // Read far more often than written, by several threads at once.
    std::shared_mutex mutex;
    std::map<RemovalScope, std::shared_ptr<const Context>> contexts;
    // Entries are never erased while the batch lives, so a found entry stays where it is.
    std::unordered_map<std::string, platform::PathResolution, SpellingHash, std::equal_to<>> folders;
};

namespace {

QString lastComponentText(const fs::path& path)
{
    const std::string name = path.filename().native();
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

SafetyGuard::Refusal refuse(const char* key, QString argument = {})
{
    return SafetyGuard::Refusal{QString::fromLatin1(key), std::move(argument)};
}

// isSameOrInside(form, prefix), most often settled by the first letter: when both begin with
// one separator and a name, a form whose name starts with another letter than the prefix's
// lies neither at the prefix nor in it.
bool atOrInsidePrefix(const fs::path& form, const fs::path& prefix)
{
    const std::string& text = form.native();
    const std::string& start = prefix.native();
    if (text.size() >= 2 && start.size() >= 2 && text[0] == '/' && start[0] == '/' && text[1] != '/'
        && start[1] != '/' && text[1] != start[1])
        return false;
    return isSameOrInside(form, prefix);
}

bool touches(const fs::path& a, const fs::path& b)
{
    return isSameOrInside(a, b) || liesInside(b, a);
}

// One of the two holds the other (or they are the same).
bool onOneLine(const fs::path& a, const fs::path& b)
{
    return isSameOrInside(a, b) || isSameOrInside(b, a);
}

// `path` (inside `home`) spelled on `resolvedHome` instead.
std::optional<fs::path> rebased(const fs::path& path, const fs::path& home, const std::optional<fs::path>& resolvedHome)
{
    if (!resolvedHome || !isSameOrInside(path, home))
        return std::nullopt;
    const fs::path relative = path.lexically_relative(home);
    if (relative.empty() || relative == ".")
        return *resolvedHome;
    return platform::standardized(*resolvedHome / relative);
}

} // namespace

QString SafetyGuard::Refusal::message() const
{
    if (argument.isEmpty())
        return localized(key);
    return localizedFormat(key, {argument});
}

SafetyGuard::SafetyGuard(fs::path home)
    : SafetyGuard(std::move(home), [] { return platform::currentApplicationLocation(); })
{
}

SafetyGuard::SafetyGuard(fs::path home, ApplicationLocator currentApplication)
    : SafetyGuard(std::move(home), std::move(currentApplication), &platform::DesktopLocations::forHome)
{
}

SafetyGuard::SafetyGuard(fs::path home, ApplicationLocator currentApplication, LocationsSource locations)
    : m_home(platform::standardized(home)),
      m_currentApplication(std::move(currentApplication)),
      m_locations(std::move(locations))
{
}

SafetyGuard SafetyGuard::frozen() const
{
    return forBatch(true);
}

SafetyGuard SafetyGuard::forRemovalBatch() const
{
    return forBatch(false);
}

SafetyGuard SafetyGuard::forBatch(bool remembersFolders) const
{
    ApplicationLocator application;
    if (m_currentApplication)
        application = [place = m_currentApplication()] { return place; };
    SafetyGuard batch(m_home, std::move(application), [table = locations()](const fs::path&) { return table; });
    batch.m_batch = std::make_shared<BatchCache>();
    batch.m_batch->remembersFolders = remembersFolders;
    return batch;
}

std::shared_ptr<const SafetyGuard::Context> SafetyGuard::context(RemovalScope scope) const
{
    if (!m_batch)
        return buildContext(scope);
    {
        std::shared_lock lock(m_batch->mutex);
        if (const auto found = m_batch->contexts.find(scope); found != m_batch->contexts.end() && found->second)
            return found->second;
    }
    std::lock_guard lock(m_batch->mutex);
    std::shared_ptr<const Context>& cached = m_batch->contexts[scope];
    if (!cached)
        cached = buildContext(scope);
    return cached;
}

std::shared_ptr<const SafetyGuard::Context> SafetyGuard::buildContext(RemovalScope scope) const
{
    auto context = std::make_shared<Context>(Context{locations(), platform::resolvedPath(m_home), {}, {}, {}, {}});
    if (m_currentApplication) {
        if (const std::optional<fs::path> location = m_currentApplication(); location && location->is_absolute()) {
            context->application.push_back(platform::standardized(*location));
            if (const std::optional<fs::path> resolvedApp = platform::resolvedPath(*location))
                context->application.push_back(*resolvedApp);
        }
    }
    for (Root& root : rootsFor(scope, context->locations)) {
        std::optional<fs::path> resolved = platform::resolvedPath(root.path);
        std::optional<fs::path> onResolvedBase = root.onResolvedBase();
        context->roots.push_back(
            Context::ResolvedRoot{std::move(root), std::move(resolved), std::move(onResolvedBase), {}});
    }
    switch (scope) {
    case RemovalScope::cleaning:
        for (BrowserKind browser : allBrowserKinds()) {
            for (const fs::path& entry : BrowserDataCatalog::paths(browser, BrowserDataKind::cache, context->locations)) {
                const fs::path cache = platform::standardized(entry);
                context->browserCaches.emplace_back(cache, rebased(cache, m_home, context->resolvedHome));
            }
        }
        break;
    case RemovalScope::browserData:
        for (BrowserKind browser : allBrowserKinds())
            for (BrowserDataKind kind : allBrowserDataKinds())
                for (const fs::path& entry : BrowserDataCatalog::paths(browser, kind, context->locations))
                    context->catalogue.insert(platform::standardized(entry).native());
        break;
    case RemovalScope::userFiles:
    case RemovalScope::application:
        break;
    }
    // A cache folder touches a path strictly inside a root only when it lies on the path's line
    // of descent, and so on the root's: anything else is ruled out once here.
    for (Context::ResolvedRoot& allowed : context->roots) {
        for (std::size_t i = 0; i < context->browserCaches.size(); ++i) {
            const auto& [cache, resolvedCache] = context->browserCaches[i];
            const std::optional<fs::path>& base = allowed.onResolvedBase;
            if (onOneLine(cache, allowed.root.path)
                || (base && (onOneLine(cache, *base) || (resolvedCache && onOneLine(*resolvedCache, *base)))))
                allowed.browserCaches.push_back(i);
        }
    }
    return context;
}

std::optional<fs::path> SafetyGuard::resolvedForm(const fs::path& path,
                                                  const platform::PathResolution* folderAsOpened) const
{
    if ((!m_batch && !folderAsOpened) || !platform::isStandardized(path) || path.native().front() != '/'
        || path.native().size() == 1)
        return platform::resolvedPath(path);
    // A standard absolute path below the root: its folder and its name split at the last
    // separator, as parent_path() and filename() would give them.
    const std::string_view text = path.native();
    const std::size_t slash = text.rfind('/');
    const std::string_view folder = slash == 0 ? text.substr(0, 1) : text.substr(0, slash);
    const std::string_view name = text.substr(slash + 1);
    if (folderAsOpened)
        return platform::resolvedChild(*folderAsOpened, name);
    if (!m_batch->remembersFolders)
        return platform::resolvedChild(platform::resolveOpenedFolder(fs::path(folder)), name);
    const platform::PathResolution* resolvedFolder = nullptr;
    {
        std::shared_lock lock(m_batch->mutex);
        if (const auto found = m_batch->folders.find(folder); found != m_batch->folders.end())
            resolvedFolder = &found->second;
    }
    if (!resolvedFolder) {
        // Outside the lock: two threads resolving the same folder at once get the same answer,
        // and the first one stored is kept.
        platform::PathResolution resolved = platform::resolvePath(fs::path(folder));
        std::lock_guard lock(m_batch->mutex);
        resolvedFolder = &m_batch->folders.emplace(std::string(folder), std::move(resolved)).first->second;
    }
    return platform::resolvedChild(*resolvedFolder, name);
}

platform::DesktopLocations SafetyGuard::locations() const
{
    return m_locations(m_home);
}

std::span<const fs::path> SafetyGuard::protectedPaths()
{
    return platform::protectedSystemPrefixes();
}

std::vector<SafetyGuard::Root> SafetyGuard::rootsFor(RemovalScope scope, const platform::DesktopLocations& locations) const
{
    // A root inside the home is rebuilt on the resolved home. A root elsewhere (an XDG folder or
    // a user folder on another disk) is rebuilt on the resolved parent of the table's folder it
    // belongs to, so a link at that folder or below it still leads out of the root.
    std::vector<fs::path> outsideHome;
    for (const fs::path& folder : {locations.cacheHome(), locations.configHome(), locations.dataHome(), locations.stateHome()})
        outsideHome.push_back(folder);
    for (const fs::path& folder : locations.userFolders())
        outsideHome.push_back(folder);
    std::erase_if(outsideHome, [this](const fs::path& folder) { return liesInside(folder, m_home); });

    std::vector<Root> roots;
    const auto add = [&](const fs::path& folder, const char* refusal = "guard.root") {
        const fs::path path = platform::standardized(folder);
        for (const Root& root : roots)
            if (samePath(root.path, path))
                return;
        const QString name = std::string_view(refusal) == "guard.root" ? lastComponentText(path) : QString();
        fs::path base = path.parent_path();
        if (liesInside(path, m_home)) {
            base = m_home;
        } else {
            for (const fs::path& anchor : outsideHome)
                if (isSameOrInside(path, anchor)
                    && platform::componentCount(anchor.parent_path()) < platform::componentCount(base))
                    base = anchor.parent_path();
        }
        roots.push_back(Root{path, base, path.lexically_relative(base), name, refusal});
    };

    switch (scope) {
    case RemovalScope::cleaning:
        // Caches, logs, Trash, Downloads, then the developer folders with a Linux counterpart:
        // only Gradle's (the IDE's build products, archives and simulator caches have none).
        add(locations.cacheHome());
        add(locations.userLogs());
        // The Trash's folder is called "files", which says nothing to a person: its refusal
        // names the Trash as the language does.
        add(locations.trashFiles(), "guard.trashRoot");
        add(locations.downloads());
        add(locations.gradleHome());
        break;
    case RemovalScope::userFiles:
        for (const fs::path& folder : locations.userFolders())
            add(folder);
        break;
    case RemovalScope::application:
        // System-wide applications belong to the package tools, so only the user's own folder of
        // hand-installed applications stands for the applications folders.
        add(locations.userApplications());
        add(locations.configHome());
        add(locations.dataHome());
        add(locations.cacheHome());
        add(locations.userLogs());
        add(locations.stateHome());
        add(locations.flatpakAppData());
        add(locations.snapUserData());
        add(locations.userAutostart());
        break;
    case RemovalScope::browserData:
        for (const fs::path& folder : locations.browserDataFolders())
            add(folder);
        // A Firefox profile that profiles.ini places elsewhere in the home folder is a root of
        // its own, which the exact-catalogue test below narrows to the profile's listed entries.
        for (const platform::BrowserFolders& form : locations.firefoxFolders()) {
            for (const fs::path& profile : BrowserDataCatalog::firefoxProfiles(form.profiles, locations.home())) {
                const bool covered = std::any_of(roots.begin(), roots.end(), [&](const Root& root) {
                    return isSameOrInside(platform::standardized(profile), root.path);
                });
                if (!covered)
                    add(profile);
            }
        }
        break;
    }
    return roots;
}

std::vector<fs::path> SafetyGuard::roots(RemovalScope scope) const
{
    std::vector<fs::path> out;
    for (const Root& root : rootsFor(scope, locations()))
        out.push_back(root.path);
    return out;
}

std::vector<fs::path> SafetyGuard::cleaningRoots() const
{
    return roots(RemovalScope::cleaning);
}

std::vector<fs::path> SafetyGuard::userFileRoots() const
{
    return roots(RemovalScope::userFiles);
}

std::vector<fs::path> SafetyGuard::applicationRoots() const
{
    return roots(RemovalScope::application);
}

std::vector<fs::path> SafetyGuard::browserDataRoots() const
{
    return roots(RemovalScope::browserData);
}

std::optional<QString> SafetyGuard::check(const fs::path& url, RemovalScope scope) const
{
    if (const std::optional<Refusal> refused = refusal(url, scope))
        return refused->message();
    return std::nullopt;
}

std::optional<SafetyGuard::Refusal> SafetyGuard::refusal(const fs::path& url, RemovalScope scope) const
{
    return decide(url, scope, nullptr);
}

std::optional<SafetyGuard::Refusal> SafetyGuard::decide(const fs::path& url, RemovalScope scope,
                                                        const platform::PathResolution* folderAsOpened) const
{
    // 1. Only an absolute path a system call reads as written names a local file. An embedded
    //    NUL would make the kernel act on a shorter path than the one checked.
    if (!platform::isUsableAbsolutePath(url))
        return refuse("guard.nonFile");

    // 2. The two forms. R is unknown when resolution fails (a loop of links, a folder that may
    //    not be looked into); refusals are then tested on S alone and nothing is allowed.
    //    The caller's own spelling is resolved as well: "link/../x" means x beside the link's
    //    target to the kernel but x beside the link to lexical standardization, so when the
    //    two readings part, the kernel's reading is a third form that must pass too.
    //    Most candidates are standard already and are judged as they are, without a copy.
    std::optional<fs::path> standardCopy;
    if (!platform::isStandardized(url))
        standardCopy = platform::standardized(url);
    const fs::path& S = standardCopy ? *standardCopy : url;
    const std::optional<fs::path> resolvedS = resolvedForm(S, folderAsOpened);
    // A spelling that is already standard resolves alike.
    const bool spelledAsS = samePath(url, S);
    const std::optional<fs::path> resolvedUrl = spelledAsS ? std::nullopt : platform::resolvedPath(url);
    std::array<const fs::path*, 2> resolvedForms{};
    std::size_t resolvedCount = 0;
    bool unresolved = false;
    const auto addResolved = [&](const std::optional<fs::path>& form) {
        if (!form)
            unresolved = true;
        else if (resolvedCount == 0 || !samePath(*resolvedForms[0], *form))
            resolvedForms[resolvedCount++] = &*form;
    };
    addResolved(resolvedS);
    addResolved(spelledAsS ? resolvedS : resolvedUrl);
    const std::span<const fs::path* const> resolved(resolvedForms.data(), resolvedCount);
    std::array<const fs::path*, 3> formList{&S, resolvedForms[0], resolvedForms[1]};
    const std::span<const fs::path* const> forms(formList.data(), 1 + resolvedCount);
    // R in the steps below: the resolved form(s), all of which must pass where S must.
    const bool haveR = !unresolved && !resolved.empty();

    // 3. The root of the disk and anything one name below it.
    //    A standard absolute path has one component per separator.
    const bool shallow = standardCopy ? S.native() == "/" || platform::componentCount(S) <= 2
                                      : S.native().find('/', 1) == std::string::npos;
    if (shallow)
        return refuse("guard.shallow");

    // 4. Protected places, S first, then R; the first prefix in table order names the refusal.
    for (const fs::path* form : forms)
        for (const fs::path& prefix : protectedPaths())
            if (atOrInsidePrefix(*form, prefix))
                return refuse("guard.protected", QString::fromStdString(prefix.native()));

    const std::shared_ptr<const Context> context = this->context(scope);

    // 5. The home folder itself, in either spelling.
    const std::optional<fs::path>& resolvedHome = context->resolvedHome;
    if (samePath(S, m_home))
        return refuse("guard.home");
    for (const fs::path* R : resolved)
        if (resolvedHome && samePath(*R, *resolvedHome))
            return refuse("guard.home");

    // 6. The running program (its executable, its AppImage, or its folder in ~/Applications),
    //    anything in it, and any folder that holds it.
    for (const fs::path* form : forms)
        for (const fs::path& bundle : context->application)
            if (touches(*form, bundle))
                return refuse("guard.currentApp");

    // The first root that S lies strictly inside as built and every R on its resolved base.
    const Context::ResolvedRoot* holder = nullptr;
    for (const Context::ResolvedRoot& allowed : context->roots) {
        if (!liesInside(S, allowed.root.path))
            continue;
        bool all = true;
        for (const fs::path* R : resolved)
            all = all && allowed.onResolvedBase && liesInside(*R, *allowed.onResolvedBase);
        if (all) {
            holder = &allowed;
            break;
        }
    }

    // 7. Under cleaning, the browsers' cache folders belong to the browser-data flow: refuse
    //    them, anything in them and anything holding them. Inside a root, only the folders on
    //    that root's line of descent can.
    const auto touchesCache = [&](std::size_t i) {
        const auto& [cache, resolvedCache] = context->browserCaches[i];
        if (touches(S, cache))
            return true;
        for (const fs::path* R : resolved)
            if (touches(*R, cache) || (resolvedCache && touches(*R, *resolvedCache)))
                return true;
        return false;
    };
    if (holder) {
        for (const std::size_t i : holder->browserCaches)
            if (touchesCache(i))
                return refuse("guard.browserFlow");
    } else {
        for (std::size_t i = 0; i < context->browserCaches.size(); ++i)
            if (touchesCache(i))
                return refuse("guard.browserFlow");
    }

    // 8. A root itself, in either form: as built, fully resolved, or built on the resolved base.
    for (const Context::ResolvedRoot& allowed : context->roots) {
        bool isRoot = samePath(S, allowed.root.path);
        for (const fs::path* R : resolved)
            isRoot = isRoot || (allowed.resolved && samePath(*R, *allowed.resolved))
                || (allowed.onResolvedBase && samePath(*R, *allowed.onResolvedBase));
        if (isRoot)
            return refuse(allowed.root.refusal, allowed.root.name);
    }

    // 9. Strictly inside one root in both forms: S inside the root as built, R inside the same
    //    root built on its resolved base. A root that is a link leading elsewhere resolves R
    //    away from it, so nothing under such a root passes.
    bool inside = haveR && holder != nullptr;
    // The display session's logs in the home folder are the only files the cleaning scope takes
    // outside its roots: exactly these two, and only as themselves (a link resolves elsewhere).
    if (!inside && haveR && scope == RemovalScope::cleaning) {
        for (const fs::path& log : context->locations.sessionErrorLogs()) {
            const std::optional<fs::path> resolvedLog = rebased(log, m_home, resolvedHome);
            if (!samePath(S, log) || !resolvedLog)
                continue;
            inside = std::all_of(resolved.begin(), resolved.end(), [&](const fs::path* R) { return samePath(*R, *resolvedLog); });
        }
    }
    if (!inside)
        return refuse("guard.outside");

    // 10. Browser data: only an exact catalogue entry, and only when resolving changes nothing
    //     but the home folder's own spelling.
    if (scope == RemovalScope::browserData) {
        // An entry outside the home (a cache home on another disk) must resolve to itself.
        const std::optional<fs::path> expectedR
            = liesInside(S, m_home) ? rebased(S, m_home, resolvedHome) : std::optional<fs::path>(S);
        bool listed = expectedR && context->catalogue.contains(S.native());
        for (const fs::path* R : resolved)
            listed = listed && samePath(*R, *expectedR);
        if (!listed)
            return refuse("guard.outside");
    }

    // 11. Allowed.
    return std::nullopt;
}

fs::path SafetyGuard::spelledOnRoots(const fs::path& real, const Context& context) const
{
    // The roots are spelled as built (on the home folder, on an XDG folder), while a real path
    // spells their resolved forms (/home -> /var/home, a data home reached through a link).
    for (const Context::ResolvedRoot& allowed : context.roots) {
        const std::optional<fs::path>& resolvedRoot = allowed.onResolvedBase;
        if (resolvedRoot && !samePath(*resolvedRoot, allowed.root.path) && isSameOrInside(real, *resolvedRoot)) {
            if (std::optional<fs::path> onRoot = rebased(real, *resolvedRoot, allowed.root.path))
                return std::move(*onRoot);
        }
    }
    if (const std::optional<fs::path>& resolvedHome = context.resolvedHome;
        resolvedHome && !samePath(*resolvedHome, m_home)) {
        if (std::optional<fs::path> onHome = rebased(real, *resolvedHome, m_home))
            return std::move(*onHome);
    }
    return real;
}

std::optional<QString> SafetyGuard::checkResolved(const fs::path& realPath, RemovalScope scope) const
{
    if (!platform::isUsableAbsolutePath(realPath))
        return refuse("guard.nonFile").message();
    // The path is spelled back on the root it lies in, resolved, and then judged as any other:
    // inside the root as built only when it lies inside that root's resolved form.
    return check(spelledOnRoots(platform::standardized(realPath), *context(scope)), scope);
}

std::optional<QString> SafetyGuard::check(const fs::path& url, const platform::PinnedItem& item,
                                          RemovalScope scope) const
{
    const platform::PathResolution folder{item.folderPath(), true};
    if (const std::optional<Refusal> refused = decide(url, scope, &folder))
        return refused->message();
    return std::nullopt;
}

std::optional<QString> SafetyGuard::checkResolved(const platform::PinnedItem& item, RemovalScope scope) const
{
    const fs::path real = item.path();
    if (!platform::isUsableAbsolutePath(real))
        return refuse("guard.nonFile").message();
    // Spelled back on its root, the item lies in the same folder as opened, under another name
    // for it: the folder's resolved form is still the real path it was opened at.
    const platform::PathResolution folder{item.folderPath(), true};
    const fs::path spelled =
        spelledOnRoots(platform::isStandardized(real) ? real : platform::standardized(real), *context(scope));
    if (const std::optional<Refusal> refused = decide(spelled, scope, &folder))
        return refused->message();
    return std::nullopt;
}
