#include "platform/TrashAction.h"

#include "platform/AtomicFile.h"
#include "platform/FileMetadata.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "platform/MountBoundary.h"
#include "platform/PinnedItem.h"
#include "platform/SmallFile.h"
#include "platform/TrashFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::string_view kInfoSuffix = ".trashinfo";
constexpr std::size_t kNameMax = 255;
// Free names tried before giving up; only a Trash flooded with one name gets near it.
constexpr int kMaxAttempts = 10000;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Hands the descriptor over; this object no longer closes it.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Creates `path` and its missing parents, new folders private to the user. 0 or errno.
int makeFolders(const std::filesystem::path& path)
{
    if (::mkdir(path.c_str(), 0700) == 0)
        return 0;
    int error = errno;
    if (error == ENOENT && path.has_parent_path() && path.parent_path() != path) {
        if (const int parentError = makeFolders(path.parent_path()); parentError != 0)
            return parentError;
        if (::mkdir(path.c_str(), 0700) == 0)
            return 0;
        error = errno;
    }
    if (error != EEXIST)
        return error;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Opens the folder `name` of `dirFd`, making it (private) when missing; it must be a real
// folder of the current user, not a link.
int openOwnedFolder(int dirFd, const char* name, Descriptor& out)
{
    if (::mkdirat(dirFd, name, 0700) != 0 && errno != EEXIST)
        return errno;
    Descriptor fd(::openat(dirFd, name, kFolderFlags));
    if (!fd.valid())
        return errno;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return errno;
    if (st.st_uid != ::getuid())
        return EACCES;
    out = std::move(fd);
    return 0;
}

struct TrashTarget {
    Descriptor files;
    Descriptor info;
    FolderIdentity identity;  // of files/
    // The folder the description's path is relative to; empty for the home Trash, whose
    // descriptions hold absolute paths.
    std::filesystem::path topdir;
};

// Opens files/ and info/ of the Trash folder `trashFd`, making them when missing.
int openTrashFolders(int trashFd, TrashTarget& target)
{
    if (const int error = openOwnedFolder(trashFd, "files", target.files); error != 0)
        return error;
    if (const int error = openOwnedFolder(trashFd, "info", target.info); error != 0)
        return error;
    int error = 0;
    const std::optional<FolderIdentity> identity = identifyFolder(target.files.get(), &error);
    if (!identity)
        return error;
    target.identity = *identity;
    return 0;
}

// Whether a rename from the folder `from` into the Trash `target` stays on one mount. A bind
// mount keeps the device number, yet the kernel refuses renames across it.
bool sameMount(const FolderIdentity& from, const TrashTarget& target)
{
    return from.device == target.identity.device
        && (!from.mountId || !target.identity.mountId || *from.mountId == *target.identity.mountId);
}

int openHomeTrash(const std::filesystem::path& homeTrash, TrashTarget& target)
{
    if (const int error = makeFolders(homeTrash); error != 0)
        return error;
    // The folders above are the user's own setup and may be links; the Trash's own two folders
    // are not followed.
    const Descriptor trash(::open(homeTrash.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!trash.valid())
        return errno;
    return openTrashFolders(trash.get(), target);
}

// The top folder of the mount that holds `folder`, a real path (no links in it).
std::optional<std::filesystem::path> mountPointOf(const std::filesystem::path& folder)
{
    std::filesystem::path current = folder;
    Descriptor fd(::open(current.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::optional<FolderIdentity> identity = fd.valid() ? identifyFolder(fd.get()) : std::nullopt;
    while (identity && !identity->mountRoot && current.has_relative_path()) {
        const std::filesystem::path parent = current.parent_path();
        Descriptor parentFd(::openat(fd.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        const std::optional<FolderIdentity> parentIdentity =
            parentFd.valid() ? identifyFolder(parentFd.get()) : std::nullopt;
        if (!parentIdentity)
            return std::nullopt;
        if (startsAnotherMount(*identity, *parentIdentity))
            break;
        current = parent;
        fd = std::move(parentFd);
        identity = parentIdentity;
    }
    if (!identity)
        return std::nullopt;
    return current;
}

// The Trash of another file system: $topdir/.Trash/$uid when the administrator has set up a
// shared .Trash (a real folder with the sticky bit), else $topdir/.Trash-$uid.
int openTopdirTrash(const std::filesystem::path& topdir, TrashTarget& target)
{
    const Descriptor top(::open(topdir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!top.valid())
        return errno;
    const std::string uid = std::to_string(::getuid());
    Descriptor trash;
    struct stat st;
    if (::fstatat(top.get(), ".Trash", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)
        && (st.st_mode & S_ISVTX)) {
        const Descriptor shared(::openat(top.get(), ".Trash", kFolderFlags));
        if (shared.valid())
            openOwnedFolder(shared.get(), uid.c_str(), trash);
    }
    if (!trash.valid()) {
        const std::string own = ".Trash-" + uid;
        if (const int error = openOwnedFolder(top.get(), own.c_str(), trash); error != 0)
            return error;
    }
    target.topdir = topdir;
    return openTrashFolders(trash.get(), target);
}

// At most `limit` bytes of `text`, not cutting a UTF-8 sequence in two where it can help it.
std::string fitted(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return std::string(text);
    std::size_t cut = limit;
    while (cut > 0 && limit - cut < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        cut = limit;  // not UTF-8 anyway
    return std::string(text.substr(0, cut));
}

// The name the item takes in the Trash on attempt `attempt`: its own name first, then with a
// number before the extension ("report.2.pdf"); shortened so that its description's name,
// <name>.trashinfo, still fits.
std::string trashName(std::string_view name, int attempt)
{
    const std::size_t budget = kNameMax - kInfoSuffix.size();
    if (attempt == 0)
        return fitted(name, budget);
    const std::string number = "." + std::to_string(attempt + 1);
    std::string_view stem = name;
    std::string_view extension;
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0 && name.size() - dot <= 16) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    return fitted(stem, budget - number.size() - extension.size()) + number + std::string(extension);
}

std::string deletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Renames without replacing anything already at the target.
int renameNoReplace(int fromFd, const char* from, int toFd, const char* to)
{
    if (::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without RENAME_NOREPLACE: the target was free a moment ago (checked by
    // the caller); a plain rename is the best left. EINVAL for other reasons comes back again.
    struct stat st;
    if (::fstatat(toFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromFd, from, toFd, to) == 0 ? 0 : errno;
}

int moveIntoTrash(int parentFd, const std::string& name, const std::string& recordedPath,
                  const TrashTarget& target)
{
    const std::string description = "[Trash Info]\nPath=" + percentEncodedPath(recordedPath)
        + "\nDeletionDate=" + deletionDate() + "\n";
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const std::string candidate = trashName(name, attempt);
        const std::string infoName = candidate + std::string(kInfoSuffix);
        // The description is claimed first, exclusively: whoever creates it owns the name.
        Descriptor info(::openat(target.info.get(), infoName.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!info.valid()) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        const auto dropInfo = [&] { ::unlinkat(target.info.get(), infoName.c_str(), 0); };
        struct stat st;
        if (::fstatat(target.files.get(), candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // Taken in files/ by an entry without a description.
            dropInfo();
            continue;
        }
        if (const int error = writeAll(info.get(), description); error != 0) {
            dropInfo();
            return error;
        }
        if (::close(info.release()) != 0) {
            const int error = errno;
            dropInfo();
            return error;
        }
        const int error = renameNoReplace(parentFd, name.c_str(), target.files.get(), candidate.c_str());
        if (error == 0)
            return 0;
        dropInfo();
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

// The allocated size of the description file `description`; 0 when there is none.
std::int64_t descriptionSize(const std::filesystem::path& description)
{
    const std::optional<FileMetadata> info = readMetadata(description);
    return info && info->isRegularFile() ? std::max<std::int64_t>(info->sizeOnDisk(), 0) : 0;
}

} // namespace

std::filesystem::path homeTrashDirectory()
{
    return dataHomeDirectory(homeDirectory()) / "Trash";
}

std::optional<RemovalError> moveToTrash(const std::filesystem::path& path)
{
    return moveToTrash(path, homeTrashDirectory());
}

std::optional<RemovalError> moveToTrash(const std::filesystem::path& path, const std::filesystem::path& homeTrash)
{
    int error = 0;
    const std::optional<PinnedItem> item = PinnedItem::pin(path, &error);
    if (!item)
        return RemovalError{error};
    return moveToTrash(*item, homeTrash);
}

std::optional<RemovalError> moveToTrash(const PinnedItem& item)
{
    return moveToTrash(item, homeTrashDirectory());
}

std::optional<RemovalError> moveToTrash(const PinnedItem& item, const std::filesystem::path& homeTrash)
{
    const std::string& name = item.name();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return RemovalError{EINVAL};
    struct stat st;
    if (::fstatat(item.folder(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return RemovalError{errno};
    // A mount point is not the folder's to give away; the kernel would call it busy as well.
    if (isMountPointAt(item.folder(), name.c_str()))
        return RemovalError{EBUSY};
    int error = 0;
    const std::optional<FolderIdentity> from = identifyFolder(item.folder(), &error);
    if (!from)
        return RemovalError{error};

    TrashTarget target;
    if (const int openError = openHomeTrash(homeTrash, target); openError != 0)
        return RemovalError{openError};
    if (sameMount(*from, target)) {
        if (const int moveError = moveIntoTrash(item.folder(), name, item.path().native(), target); moveError != 0)
            return RemovalError{moveError};
        return std::nullopt;
    }

    // Another mount: its own Trash, never a copy across.
    const std::optional<std::filesystem::path> topdir = mountPointOf(item.folderPath());
    if (!topdir)
        return RemovalError{EXDEV};
    TrashTarget other;
    if (const int openError = openTopdirTrash(*topdir, other); openError != 0)
        return RemovalError{openError};
    if (!sameMount(*from, other))
        return RemovalError{EXDEV};
    const std::filesystem::path relative = item.path().lexically_relative(*topdir);
    if (const int moveError = moveIntoTrash(item.folder(), name, relative.native(), other); moveError != 0)
        return RemovalError{moveError};
    return std::nullopt;
}

std::int64_t trashInfoSize(const std::filesystem::path& item, const std::filesystem::path& home)
{
    const std::filesystem::path entry = standardized(item);
    if (!samePath(entry.parent_path(), trashFilesDirectory(home)))
        return 0;
    return descriptionSize(trashInfoFile(home, entry.filename()));
}

std::string percentEncodedPath(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Takes the lines of the folders `names` out of <trash>/directorysizes, the cache of folder sizes
// file managers keep beside files/ and info/ ("<bytes> <mtime> <percent-encoded name>" a line),
// so it no longer claims a size for a folder the Trash has lost. Other lines, and lines that
// read otherwise, stay as they were.
void forgetDirectorySizes(const std::filesystem::path& trash, const std::vector<std::string>& names)
{
    if (names.empty())
        return;
    const std::filesystem::path cache = trash / "directorysizes";
    const SmallFileRead text = readSmallFile(cache, 16 * 1024 * 1024);
    if (!text)
        return;
    const std::unordered_set<std::string_view> forgotten(names.begin(), names.end());
    std::string kept;
    kept.reserve(text->size());
    bool dropped = false;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        // Names are percent-encoded: blanks and a CR around a line are not part of one.
        const std::string_view fields = trimmed(line);
        const std::size_t first = fields.find(' ');
        const std::size_t second = first == std::string_view::npos ? first : fields.find(' ', first + 1);
        if (second != std::string_view::npos && forgotten.contains(percentDecoded(fields.substr(second + 1)))) {
            dropped = true;
            continue;
        }
        kept.append(line);
        kept.push_back('\n');
    }
    if (!dropped)
        return;
    struct stat st;
    const mode_t mode = ::stat(cache.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    writeFileAtomically(cache, kept, mode);
}

} // namespace

TrashEntryForgetter::TrashEntryForgetter(const std::filesystem::path& home)
    : m_files(trashFilesDirectory(home)), m_info(trashInfoDirectory(home))
{
}

TrashEntryForgetter::~TrashEntryForgetter()
{
    try {
        finish();
    } catch (...) {
        // The cache only speeds up file managers; an entry it still lists is measured anew.
    }
}

std::int64_t TrashEntryForgetter::forget(const std::filesystem::path& removedItem)
{
    const std::filesystem::path item = standardized(removedItem);
    if (!samePath(item.parent_path(), m_files))
        return 0;
    m_tookFromTrash = true;
    m_names.push_back(item.filename().native());
    const std::filesystem::path description = m_info / (item.filename().native() + std::string(kInfoSuffix));
    const std::int64_t size = descriptionSize(description);
    return ::unlink(description.c_str()) == 0 ? size : 0;
}

void TrashEntryForgetter::finish()
{
    // Taken out first: a failed rewrite is not tried again by the destructor.
    const std::vector<std::string> names = std::exchange(m_names, {});
    forgetDirectorySizes(m_files.parent_path(), names);
}

TrashInfo parseTrashInfo(std::string_view text, const std::filesystem::path& topDirectory)
{
    TrashInfo info;
    bool inGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.starts_with('[')) {
            inGroup = line == "[Trash Info]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "Path" && !value.empty() && !info.originalPath) {
            const std::filesystem::path path(percentDecoded(value));
            info.originalPath = (path.is_absolute() ? path : topDirectory / path).lexically_normal();
        } else if (key == "DeletionDate" && !info.deletionDate) {
            const QDateTime date = QDateTime::fromString(
                QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size())), Qt::ISODate);
            if (date.isValid())
                info.deletionDate = date;
        }
    }
    return info;
}

std::optional<TrashInfo> readTrashInfo(const std::filesystem::path& item, const std::filesystem::path& home)
{
    const std::filesystem::path entry = standardized(item);
    if (!samePath(entry.parent_path(), trashFilesDirectory(home)))
        return std::nullopt;
    // A description is a few lines; anything larger is not one.
    const SmallFileRead text = readSmallFile(trashInfoFile(home, entry.filename()), 64 * 1024);
    if (!text)
        return std::nullopt;
    // The home Trash lies in the data home: relative paths start there.
    return parseTrashInfo(*text, trashFilesDirectory(home).parent_path().parent_path());
}

std::int64_t forgetOrphanTrashInfos(const std::filesystem::path& home, const QDateTime& before)
{
    const std::filesystem::path infoFolder = trashInfoDirectory(home);
    const std::filesystem::path filesFolder = trashFilesDirectory(home);
    std::error_code error;
    std::filesystem::directory_iterator it(infoFolder, error);
    if (error)
        return 0;
    static constexpr std::string_view kSuffix = ".trashinfo";
    std::int64_t freed = 0;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const std::string name = it->path().filename().native();
        if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix))
            continue;
        const std::optional<FileMetadata> info = readMetadata(it->path());
        if (!info || !info->isRegularFile() || !info->modified || info->modified->toDateTime() >= before)
            continue;
        int missing = 0;
        if (readMetadata(filesFolder / name.substr(0, name.size() - kSuffix.size()), &missing) || missing != ENOENT)
            continue;
        if (::unlink(it->path().c_str()) == 0)
            freed += std::max<std::int64_t>(info->sizeOnDisk(), 0);
    }
    return freed;
}

} // namespace platform
