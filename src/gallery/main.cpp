// fernsby-gallery OUTDIR [FILTER…]: renders every page of the gallery, in the light and dark
// schemes and in English (left to right) and Arabic (right to left), to
// OUTDIR/<page>-<light|dark>-<en|ar>.png. With filters, only pages whose name contains one of
// them. Uses the offscreen platform unless another is asked for.
#include "common/Lang.h"
#include "common/LanguageState.h"
#include "gallery/GalleryPage.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QLocale>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

constexpr int kFrameMargin = 24;

struct Variant {
    const char* schemeName;
    AppearanceMode mode;
    Lang lang;
};

QSize frameSize(QWidget& frame, const GalleryPage& page)
{
    QLayout* layout = frame.layout();
    layout->activate();
    const int width = page.width > 0 ? page.width + 2 * kFrameMargin : frame.sizeHint().width();
    int height = page.height > 0 ? page.height + 2 * kFrameMargin : frame.sizeHint().height();
    if (page.height <= 0 && layout->hasHeightForWidth())
        height = layout->totalHeightForWidth(width);
    return QSize(width, height);
}

bool renderPage(const GalleryPage& page, const QString& path)
{
    auto frame = std::make_unique<QWidget>();
    frame->setAutoFillBackground(true);   // the screen background of the scheme
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(kFrameMargin, kFrameMargin, kFrameMargin, kFrameMargin);
    // A window's layout would hold it at least as tall as wrapped labels are at their narrowest.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    QWidget* widget = page.build();
    layout->addWidget(widget);
    frame->resize(frameSize(*frame, page));
    frame->show();
    QApplication::processEvents();
    frame->resize(frameSize(*frame, page));
    // Pictures show components at rest, without a keyboard focus ring.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QApplication::processEvents();
    return frame->grab().save(path);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: fernsby-gallery OUTDIR [FILTER...]\n");
        return 2;
    }
    const QString outdir = args.first();
    const QStringList filters = args.mid(1);
    if (!QDir().mkpath(outdir)) {
        std::fprintf(stderr, "fernsby-gallery: cannot create %s\n", qPrintable(outdir));
        return 1;
    }

    // Pictures show the end state of every change.
    Appearance::setReduceMotion(true);

    const Variant variants[] = {
        {"light", AppearanceMode::light, Lang::en},
        {"light", AppearanceMode::light, Lang::ar},
        {"dark", AppearanceMode::dark, Lang::en},
        {"dark", AppearanceMode::dark, Lang::ar},
    };
    int written = 0, failed = 0;
    for (const Variant& variant : variants) {
        LanguageState::shared().setValue(variant.lang);
        QLocale::setDefault(QLocale(rawValue(variant.lang)));
        QApplication::setLayoutDirection(variant.lang == Lang::ar ? Qt::RightToLeft : Qt::LeftToRight);
        Appearance::shared().setMode(variant.mode);
        for (const GalleryPage& page : galleryPages()) {
            if (!filters.isEmpty() && std::none_of(filters.begin(), filters.end(),
                                                   [&](const QString& f) { return page.name.contains(f); }))
                continue;
            const QString path = QDir(outdir).filePath(
                QStringLiteral("%1-%2-%3.png").arg(page.name, QLatin1String(variant.schemeName), rawValue(variant.lang)));
            if (renderPage(page, path))
                ++written;
            else {
                ++failed;
                std::fprintf(stderr, "fernsby-gallery: could not write %s\n", qPrintable(path));
            }
        }
    }
    std::printf("%d pictures in %s\n", written, qPrintable(outdir));
    return failed == 0 ? 0 : 1;
}
