#include "ui/Symbols.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QResource>

#include <algorithm>
#include <cmath>
#include <map>

// Resources of a static library are registered by hand; the name is the .qrc file's.
static void registerFontResources()
{
    Q_INIT_RESOURCE(fonts);
}

namespace Symbols {

namespace {

// Names on the left are the interface's own; the glyph on the right is the icon font's
// codepoint, named in the comment.
constexpr Entry kTable[] = {
    {u"app.badge.fill", 0xe5c3},                          // apps
    {u"app.dashed", 0xe3c2},                              // crop_free
    {u"app.fill", 0xe069},                                // web_asset
    {u"archivebox", 0xe1a1},                              // inventory_2
    {u"archivebox.fill", 0xe1a1},                         // inventory_2
    {u"arrow.clockwise", 0xe5d5},                         // refresh
    {u"arrow.down.circle", 0xf181},                       // arrow_circle_down
    {u"arrow.down.circle.fill", 0xf000},                  // download_for_offline
    {u"arrow.down.right", 0xf1e4},                        // south_east
    {u"arrow.right", 0xe5c8},                             // arrow_forward
    {u"arrow.triangle.2.circlepath", 0xe627},             // sync
    {u"arrow.up.circle", 0xf182},                         // arrow_circle_up
    {u"arrow.up.forward.app", 0xe89e},                    // open_in_new
    {u"arrow.up.right", 0xf1e1},                          // north_east
    {u"battery.100", 0xe1a4},                             // battery_full
    {u"battery.100.bolt", 0xe1a3},                        // battery_charging_full
    {u"battery.75", 0xebd4},                              // battery_5_bar
    {u"bolt", 0xea0b},                                    // bolt
    {u"bolt.batteryblock", 0xe1a3},                       // battery_charging_full
    {u"bolt.fill", 0xea0b},                               // bolt
    {u"bolt.heart.fill", 0xeaa2},                         // monitor_heart
    {u"bolt.slash", 0xe3e6},                              // flash_off
    {u"books.vertical.fill", 0xe54b},                     // local_library
    {u"checklist", 0xe6b1},                               // checklist
    {u"checkmark.circle", 0xe92d},                        // check_circle_outline
    {u"checkmark.seal.fill", 0xef76},                     // verified
    {u"checkmark.shield.fill", 0xe8e8},                   // verified_user
    {u"chevron.down", 0xe5cf},                            // expand_more
    {u"chevron.left", 0xe5cb},                            // chevron_left
    {u"chevron.right", 0xe5cc},                           // chevron_right
    {u"chevron.up", 0xe5ce},                              // expand_less
    {u"circle.hexagongrid.fill", 0xe6dd},                 // bubble_chart
    {u"cpu", 0xe322},                                     // memory
    {u"cpu.fill", 0xe322},                                // memory
    {u"cube.transparent.fill", 0xe9fe},                   // view_in_ar
    {u"doc.fill", 0xe24d},                                // insert_drive_file
    {u"doc.richtext.fill", 0xe415},                       // picture_as_pdf
    {u"doc.text.fill", 0xe873},                           // description
    {u"doc.text.magnifyingglass", 0xe880},                // find_in_page
    {u"envelope.fill", 0xe158},                           // mail
    {u"exclamationmark.octagon.fill", 0xe160},            // report
    {u"exclamationmark.triangle.fill", 0xe002},           // warning
    {u"externaldrive", 0xe1db},                           // storage
    {u"externaldrive.fill", 0xe1db},                      // storage
    {u"eye", 0xe8f4},                                     // visibility
    {u"film.fill", 0xe02c},                               // movie
    {u"flame.fill", 0xef55},                              // local_fire_department
    {u"folder", 0xe2c8},                                  // folder_open
    {u"folder.fill", 0xe2c7},                             // folder
    {u"folder.fill.badge.gearshape", 0xf1c7},             // snippet_folder
    {u"gauge.with.dots.needle.50percent", 0xe9e4},        // speed
    {u"gauge.with.dots.needle.bottom.50percent", 0xe9e4}, // speed
    {u"gearshape.2.fill", 0xf05e},                        // settings_suggest
    {u"gearshape.fill", 0xe8b8},                          // settings
    {u"globe", 0xe894},                                   // language
    {u"hammer", 0xe869},                                  // build
    {u"hammer.fill", 0xea3c},                             // construction
    {u"hand.tap", 0xe913},                                // touch_app
    {u"heart.fill", 0xe87d},                              // favorite
    {u"house.fill", 0xe88a},                              // home
    {u"icloud.fill", 0xe2bd},                             // cloud
    {u"info.circle", 0xe88f},                             // info_outline
    {u"info.circle.fill", 0xe88e},                        // info
    {u"internaldrive", 0xe875},                           // dns
    {u"internaldrive.fill", 0xe875},                      // dns
    {u"iphone.gen3", 0xe325},                             // phone_iphone
    {u"lock.display", 0xe1be},                            // screen_lock_landscape
    {u"lock.doc.fill", 0xe63f},                           // enhanced_encryption
    {u"lock.fill", 0xe897},                               // lock
    {u"lock.shield", 0xe32a},                             // security
    {u"lock.shield.fill", 0xe32a},                        // security
    {u"macwindow", 0xe069},                               // web_asset
    {u"magnifyingglass", 0xe8b6},                         // search
    {u"memorychip", 0xe30d},                              // developer_board
    {u"memorychip.fill", 0xe30d},                         // developer_board
    {u"menubar.dock.rectangle", 0xe30c},                  // desktop_windows
    {u"message.fill", 0xe0c9},                            // message
    {u"minus.circle", 0xe15d},                            // remove_circle_outline
    {u"moon.zzz.fill", 0xef44},                           // bedtime
    {u"mug.fill", 0xe541},                                // local_cafe
    {u"music.note", 0xe405},                              // music_note
    {u"network", 0xeb2f},                                 // lan
    {u"person.2.fill", 0xe7fb},                           // people
    {u"person.crop.circle", 0xe853},                      // account_circle
    {u"person.fill", 0xe7fd},                             // person
    {u"photo.fill", 0xe410},                              // photo
    {u"photo.on.rectangle.angled", 0xe413},               // photo_library
    {u"plus", 0xe145},                                    // add
    {u"plus.circle", 0xe148},                             // add_circle_outline
    {u"powerplug", 0xe63c},                               // power
    {u"powerplug.fill", 0xe63c},                          // power
    {u"questionmark.folder", 0xf1c0},                     // help_center
    {u"safari.fill", 0xe87a},                             // explore
    {u"shield.fill", 0xe9e0},                             // shield
    {u"shield.lefthalf.filled", 0xf014},                  // gpp_maybe
    {u"shippingbox.fill", 0xe179},                        // inventory
    {u"sparkle", 0xe65f},                                 // auto_awesome
    {u"sparkle.magnifyingglass", 0xf02f},                 // manage_search
    {u"sparkles", 0xe65f},                                // auto_awesome
    {u"square.grid.2x2.fill", 0xe9b0},                    // grid_view
    {u"square.on.square", 0xe3e0},                        // filter_none
    {u"square.stack.3d.up.fill", 0xe53b},                 // layers
    {u"stop.circle", 0xef71},                             // stop_circle
    {u"stop.fill", 0xe047},                               // stop
    {u"thermometer.medium", 0xf076},                      // thermostat
    {u"trash", 0xe92e},                                   // delete_outline
    {u"trash.fill", 0xe872},                              // delete
    {u"trash.slash.fill", 0xe92b},                        // delete_forever
    {u"tray.full", 0xe156},                               // inbox
    {u"xmark", 0xe5cd},                                   // close
    {u"xmark.circle", 0xe888},                            // highlight_off
    {u"xmark.circle.fill", 0xe5c9},                       // cancel
    {u"xmark.octagon.fill", 0xe99a},                      // dangerous
};

constexpr char32_t kFallback = 0xe836;   // radio_button_unchecked: a plain ring

constexpr const char16_t* kMirrored[] = {
    u"arrow.down.right", u"arrow.right", u"arrow.up.forward.app", u"arrow.up.right",
    u"chevron.left", u"chevron.right",
};

bool sortedByName()
{
    return std::is_sorted(std::begin(kTable), std::end(kTable), [](const Entry& a, const Entry& b) {
        return QStringView(a.name) < QStringView(b.name);
    });
}

// The bundled icon font at a whole pixel size. The glyphs come from the bundled file itself, never
// from whatever the system installs under the same family name, so they are the ones the table
// above was made for. One face is read from the file; each size is a copy that shares it, so a
// new size needs neither a font lookup nor a face of its own.
const QRawFont& bundledFont(int pixelSize)
{
    // Kept for the process and never destroyed: at exit the font engines they refer to may
    // already be gone. Used from the main thread only, as every painter of a pixmap is.
    static auto* const sizes = new std::map<int, QRawFont>;
    static const QRawFont* const face = [] {
        registerFontResources();
        // Read where it lies in the executable (stored uncompressed for this): the face keeps
        // no copy of the whole file on the heap.
        const QResource resource(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size()))
            : resource.uncompressedData();
        return new QRawFont(data, 24, QFont::PreferNoHinting);
    }();
    auto it = sizes->find(pixelSize);
    if (it == sizes->end()) {
        QRawFont sized = *face;
        sized.setPixelSize(pixelSize);
        it = sizes->emplace(pixelSize, std::move(sized)).first;
    }
    return it->second;
}

// Symbols are drawn at whole pixel sizes, as text of that size would be.
int pixelSizeOf(qreal glyphPixelSize)
{
    return std::max(1, qRound(glyphPixelSize));
}

quint32 glyphIndex(const QRawFont& font, QStringView name)
{
    const char32_t code = glyph(name);
    return font.glyphIndexesForString(QString::fromUcs4(&code, 1)).value(0);
}

} // namespace

std::span<const Entry> table()
{
    return kTable;
}

std::optional<char32_t> codepoint(QStringView name)
{
    static const bool sorted = sortedByName();
    Q_ASSERT(sorted);
    (void)sorted;
    const auto it = std::lower_bound(std::begin(kTable), std::end(kTable), name,
                                     [](const Entry& entry, QStringView key) { return QStringView(entry.name) < key; });
    if (it == std::end(kTable) || QStringView(it->name) != name)
        return std::nullopt;
    return it->codepoint;
}

char32_t glyph(QStringView name)
{
    return codepoint(name).value_or(kFallback);
}

char32_t fallbackGlyph()
{
    return kFallback;
}

bool mirrorsInRightToLeft(QStringView name)
{
    return std::any_of(std::begin(kMirrored), std::end(kMirrored),
                       [name](const char16_t* mirrored) { return QStringView(mirrored) == name; });
}

qreal glyphSizeForText(qreal textPixelSize)
{
    // The icon font's glyphs leave a sixth of their box empty; this lines their ink up with
    // the cap height and descenders of the text beside them.
    return textPixelSize * 1.2;
}

QPainterPath outline(QStringView name, qreal glyphPixelSize)
{
    const QRawFont& font = bundledFont(pixelSizeOf(glyphPixelSize));
    return font.pathForGlyph(glyphIndex(font, name));
}

void draw(QPainter& painter, const QRectF& rect, QStringView name, const QColor& color,
          qreal glyphPixelSize, Qt::LayoutDirection direction)
{
    const QRawFont& font = bundledFont(pixelSizeOf(glyphPixelSize));
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({glyphIndex(font, name)});
    run.setPositions({QPointF()});
    // Centred as a line of text would be: the glyph's advance across, the font's ascent and
    // descent down, the baseline at the ascent. Text layout cuts a line's place down to 64ths of
    // a pixel, and so does this: a symbol lands on the same sub-pixel step as text placed there.
    const qreal advance = font.advancesForGlyphIndexes(run.glyphIndexes()).value(0).x();
    const auto toLayoutStep = [](qreal v) { return std::trunc(v * 64) / 64; };
    const QPointF baseline(
        toLayoutStep(rect.x() + (rect.width() - advance) / 2),
        toLayoutStep(rect.y() + (rect.height() - font.ascent() - font.descent()) / 2 + font.ascent()));
    painter.save();
    painter.setPen(color);
    if (direction == Qt::RightToLeft && mirrorsInRightToLeft(name)) {
        const QPointF centre = rect.center();
        painter.translate(centre);
        painter.scale(-1, 1);
        painter.translate(-centre);
    }
    painter.drawGlyphRun(baseline, run);
    painter.restore();
}

QPixmap pixmap(QStringView name, const QColor& color, int glyphPixelSize, qreal devicePixelRatio,
               Qt::LayoutDirection direction)
{
    const int side = std::max(1, glyphPixelSize);
    QPixmap image(QSize(side, side) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter, QRectF(0, 0, side, side), name, color, side, direction);
    return image;
}

QIcon icon(QStringView name, const QColor& color, int glyphPixelSize, Qt::LayoutDirection direction)
{
    QIcon icon;
    for (qreal ratio : {1.0, 2.0})
        icon.addPixmap(pixmap(name, color, glyphPixelSize, ratio, direction));
    return icon;
}

} // namespace Symbols
