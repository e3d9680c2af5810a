/*
 * Builds made-up model values in memory for the gallery's lists; the paths are only text and
 * nothing is looked up on disk. One helper fills the cleanable items for both the ordinary and the
 * awkward set, and a local lambda does the same for the space nodes. Selections and one rename are
 * applied afterwards by index, so reordering a list means adjusting those indexes.
 */
#include "gallery/SampleItems.h"

namespace {

// A negative daysAgo leaves the modification date as the model sets it by default, which gives the
// lists an item without a date of its own.
CleanableItem make(const std::string& path, const QString& name, qint64 size, SafetyLevel safety, bool directory,
                   std::optional<QString> detail = std::nullopt, int daysAgo = 3)
{
    CleanableItem item;
    item.url = path;
    item.displayName = name;
    item.sizeBytes = size;
    item.safety = safety;
    item.isDirectory = directory;
    item.detail = std::move(detail);
    // Days before now, so the relative age reads the same on every run.
    if (daysAgo >= 0)
        item.modifiedDate = QDateTime::currentDateTime().addDays(-daysAgo);
    return item;
}

} // namespace

std::vector<CleanableItem> sampleItems()
{
    // Covers the edge cases of an ordinary list as well: one item with a size of zero, one dated
    // 40 days back, and one given no date.
    std::vector<CleanableItem> items{
        make("/home/user/.cache/thumbnails", QStringLiteral("thumbnails"), 734'000'000, SafetyLevel::safe, true),
        make("/home/user/.cache/mozilla/firefox/x1y2z3.default-release/cache2", QStringLiteral("cache2"), 412'500'000,
             SafetyLevel::safe, true, QStringLiteral("Firefox")),
        make("/home/user/Downloads/ubuntu-24.04-desktop-amd64.iso", QStringLiteral("ubuntu-24.04-desktop-amd64.iso"),
             6'114'000'000, SafetyLevel::caution, false, std::nullopt, 40),
        make("/home/user/.config/google-chrome/Default/Login Data", QStringLiteral("Login Data"), 98'304,
             SafetyLevel::risky, false, std::nullopt, -1),
        make("/home/user/.cache/pip", QStringLiteral("pip"), 0, SafetyLevel::safe, true),
    };
    items[0].isSelected = true;
    items[1].isSelected = true;
    return items;
}

// Sizes and names here are meant to strain layout and formatting, down to a negative size and an
// empty name.
std::vector<CleanableItem> hostileItems()
{
    // 300 times 15 characters plus the ending makes a name of 4,504 characters.
    const QString longName = QString(QStringLiteral("very-long-name-")).repeated(300) + QStringLiteral(".log");
    std::string longPath = "/home/user/.cache";
    // The 200 nested folders bring the path to 3,515 characters.
    for (int i = 0; i < 200; ++i)
        longPath += "/deeper-folder-" + std::to_string(i);
    longPath += "/end.bin";
    // For the item with invalid UTF-8, the path keeps the raw bytes while the shown name gets
    // replacement characters, so the two differ on purpose.
    std::vector<CleanableItem> items{
        make("/home/user/.cache/two\nlines", QStringLiteral("two\nlines\r\tand a tab"), 12'000, SafetyLevel::safe, false),
        make("/home/user/Downloads/invoice\u202Efdp.exe", QStringLiteral("invoice\u202Efdp.exe"), 48'000,
             SafetyLevel::caution, false),
        make(longPath, longName, 5'000'000, SafetyLevel::safe, false,
             QString(QStringLiteral("detail that goes on ")).repeated(12)),
        make(std::string("/home/user/.cache/latin1-caf\xe9-\xff\xfe"), QString::fromUtf8("latin1-caf\xe9-\xff\xfe"),
             -4096, SafetyLevel::risky, false),
        make("/home/user/.cache/\xd9\x85\xd9\x84\xd9\x81-\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a", QString::fromUtf8("\xd9\x85\xd9\x84\xd9\x81 \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a.txt"),
             2'048, SafetyLevel::safe, false),
        make("/home/user/.cache/empty", QString(), 1, SafetyLevel::safe, false),
    };
    items[1].isSelected = true;
    return items;
}

// Entries must stay listed by falling size, because nothing here sorts them.
std::vector<SpaceNode> sampleSpaceNodes(std::size_t count)
{
    const auto entry = [](const char* name, qint64 bytes, bool directory, std::optional<qint64> reclaimable = {}) {
        SpaceNode node;
        node.url = std::filesystem::path("/home/user") / name;
        node.name = QString::fromUtf8(name);
        node.bytes = bytes;
        node.isDirectory = directory;
        node.reclaimableBytes = reclaimable;
        return node;
    };
    std::vector<SpaceNode> nodes{
        entry("Videos", 48'200'000'000, true),
        entry("Downloads", 21'400'000'000, true),
        entry(".cache", 6'240'000'000, true, 6'240'000'000),
        entry("Documents", 3'120'000'000, true),
        entry("Pictures", 1'930'000'000, true),
        entry(".local", 1'210'000'000, true),
        entry("Music", 642'000'000, true),
        entry(".config", 181'000'000, true),
        entry("Tool.app", 92'500'000, false),
        entry("thesis-final-final.pdf", 12'800'000, false),
        entry("notes.txt", 2'100'000, false),
        entry(".bashrc", 4'096, false),
    };
    // The bundle is shown without its suffix while its url keeps it. This has to precede the
    // resize, after which index 8 may no longer exist.
    nodes[8].name = QStringLiteral("Tool");
    // The minimum keeps a large count from padding the list with blank nodes; a count of 0 gives
    // an empty list.
    nodes.resize(std::min(count, nodes.size()));
    return nodes;
}
