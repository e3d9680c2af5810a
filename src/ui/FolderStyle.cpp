/*
 * Picks a symbol and gradient for a path from its last component alone. folderStyle tries a fixed
 * table of names, then the caller's list of real user-folder names, then the extension, and the
 * first hit ends the search; the directory flag matters just for the final fallback. The small
 * style functions serve several of these routes, so a downloads folder looks the same under its
 * English and its localized name. userFolderNames builds the list that callers pass back in.
 */
#include "ui/FolderStyle.h"

#include "models/SpaceNode.h"
#include "platform/DesktopLocations.h"
#include "ui/Symbols.h"

#include <string_view>

namespace {

GradientPair pair(const char16_t* first, const char16_t* second)
{
    return Theme::gradientColors(first, second);
}

// These are functions rather than constants because the name table stores pointers to them: a
// style, with its string and colours, is built only for the row that matches.
FolderStyle downloadsStyle() { return {u"arrow.down.circle.fill"_sym, Theme::gradientBlue()}; }
FolderStyle documentsStyle() { return {u"doc.text.fill"_sym, Theme::gradientIndigo()}; }
FolderStyle desktopStyle() { return {u"menubar.dock.rectangle"_sym, Theme::gradientTeal()}; }
FolderStyle moviesStyle() { return {u"film.fill"_sym, Theme::gradientRed()}; }
FolderStyle musicStyle() { return {u"music.note"_sym, pair(u"E26BB4", u"A23D7C")}; }
FolderStyle picturesStyle() { return {u"photo.fill"_sym, Theme::gradientGreen()}; }
FolderStyle trashStyle() { return {u"trash.fill"_sym, Theme::gradientRed()}; }
FolderStyle cachesStyle() { return {u"archivebox.fill"_sym, Theme::gradientOrange()}; }
FolderStyle photosLibraryStyle() { return {u"photo.on.rectangle.angled"_sym, Theme::gradientGreen()}; }

FolderStyle userFolderStyle(platform::UserFolder folder)
{
    switch (folder) {
    case platform::UserFolder::download:
        return downloadsStyle();
    case platform::UserFolder::desktop:
        return desktopStyle();
    case platform::UserFolder::documents:
        return documentsStyle();
    case platform::UserFolder::videos:
        return moviesStyle();
    case platform::UserFolder::music:
        return musicStyle();
    case platform::UserFolder::pictures:
        return picturesStyle();
    }
    // Reached only by a value that matches no case above. A new enumerator without a case would
    // get the documents look here.
    return documentsStyle();
}

// Compares the whole name, case included: "Downloads" matches, while "downloads" and "Downloads 2"
// do not and go on to the later steps of folderStyle.
std::optional<FolderStyle> byName(std::string_view name)
{
    struct Row {
        std::string_view name;
        FolderStyle (*style)();
    };
    // Built once, on the first call. The views point at string literals, which live as long as the
    // program, and the lambdas capture nothing, so they convert to plain function pointers.
    static const Row rows[] = {
        {"Downloads", downloadsStyle},
        {"Documents", documentsStyle},
        {"Desktop", desktopStyle},
        {"Library", [] { return FolderStyle{u"books.vertical.fill"_sym, Theme::gradientOrange()}; }},
        {"Movies", moviesStyle},
        {"Music", musicStyle},
        {"Pictures", picturesStyle},
        {"Developer", [] { return FolderStyle{u"hammer.fill"_sym, pair(u"8B5CF6", u"5B2BC4")}; }},
        {"Applications", [] { return FolderStyle{u"square.grid.2x2.fill"_sym, Theme::gradientBlue()}; }},
        {"Public", [] { return FolderStyle{u"person.2.fill"_sym, Theme::gradientTeal()}; }},
        {".Trash", trashStyle},
        {"Caches", cachesStyle},
        {"Mobile Documents", [] { return FolderStyle{u"icloud.fill"_sym, Theme::gradientBlue()}; }},
        {"iCloud Drive", [] { return FolderStyle{u"icloud.fill"_sym, Theme::gradientBlue()}; }},
        {"Containers", [] { return FolderStyle{u"shippingbox.fill"_sym, Theme::gradientIndigo()}; }},
        {"Group Containers", [] { return FolderStyle{u"shippingbox.fill"_sym, Theme::gradientIndigo()}; }},
        {"Application Support", [] { return FolderStyle{u"gearshape.2.fill"_sym, pair(u"7D7A92", u"4E4B63")}; }},
        {"Mail", [] { return FolderStyle{u"envelope.fill"_sym, Theme::gradientBlue()}; }},
        {"Messages", [] { return FolderStyle{u"message.fill"_sym, Theme::gradientGreen()}; }},
        {"Photos Library.photoslibrary", photosLibraryStyle},
        // Their Linux counterparts: the default videos folder, the freedesktop Trash (in the
        // data folder) and the cache folder of the home folder.
        {"Videos", moviesStyle},
        {"Trash", trashStyle},
        {".cache", cachesStyle},
    };
    // No name occurs twice in the table, so the order of the rows does not affect the result.
    for (const Row& row : rows)
        if (row.name == name)
            return row.style();
    return std::nullopt;
}

// Expects the extension in lower case and without its dot, as folderStyle prepares it; "MOV" or
// ".mov" would match nothing.
std::optional<FolderStyle> byExtension(const QString& extension)
{
    static const QStringList videos = {QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mkv"), QStringLiteral("avi")};
    static const QStringList pictures = {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("heic"),
                                         QStringLiteral("gif"),  QStringLiteral("tiff"), QStringLiteral("raw"), QStringLiteral("dng")};
    static const QStringList sounds = {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("aiff")};
    static const QStringList archives = {QStringLiteral("zip"), QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("tar"), QStringLiteral("gz"),
                                         QStringLiteral("7z"),  QStringLiteral("rar"), QStringLiteral("xip"), QStringLiteral("iso")};
    if (extension == QLatin1String("app"))
        return FolderStyle{u"app.fill"_sym, Theme::gradientBlue()};
    if (extension == QLatin1String("photoslibrary"))
        return photosLibraryStyle();
    if (videos.contains(extension))
        return moviesStyle();
    if (pictures.contains(extension))
        return picturesStyle();
    if (sounds.contains(extension))
        return musicStyle();
    if (archives.contains(extension))
        return cachesStyle();
    if (extension == QLatin1String("pdf"))
        return FolderStyle{u"doc.richtext.fill"_sym, Theme::gradientRed()};
    return std::nullopt;
}

} // namespace

UserFolderNames userFolderNames(const platform::DesktopLocations& locations)
{
    UserFolderNames names;
    // A location without a last component adds an empty name; folderStyle skips those.
    for (platform::UserFolder folder : platform::allUserFolders())
        names.emplace_back(locations.userFolder(folder).filename().string(), folder);
    return names;
}

// The name decides before the kind does, so a regular file called "Music" also gets the music
// style. A path without a last component, such as "/", passes through all the lookups and ends as
// a plain folder or document.
FolderStyle folderStyle(const std::filesystem::path& url, bool isDirectory, const UserFolderNames& userFolders)
{
    const std::string name = url.filename().string();
    if (auto style = byName(name))
        return *style;
    // The table has gone first, so a user folder whose real name is also a table name takes the
    // table's style. If two user folders share a name, the earlier entry wins. Without the empty
    // check, "/" would match a folder that has no name.
    for (const auto& [realName, folder] : userFolders)
        if (!realName.empty() && realName == name)
            return userFolderStyle(folder);

    // The part after the last dot of the name; a name that only starts with a dot has none.
    const std::string extension = url.extension().string();
    // The extension still carries its dot: "clip.MOV" gives ".MOV", which is looked up as "mov",
    // and "backup.tar.gz" gives just "gz". A name ending in a dot yields "." alone, and the size
    // test drops it.
    if (extension.size() > 1) {
        if (auto style = byExtension(QString::fromUtf8(extension.substr(1)).toLower()))
            return *style;
    }
    // Unknown extensions arrive here too, so a directory called "project.v2" is still shown as a
    // folder.
    if (isDirectory)
        return {u"folder.fill"_sym, pair(u"7B6CF6", u"A06BF0")};
    return {u"doc.fill"_sym, pair(u"9A97AE", u"66637A")};
}

FolderStyle folderStyle(const SpaceNode& node, const UserFolderNames& userFolders)
{
    return folderStyle(node.url, node.isDirectory, userFolders);
}
