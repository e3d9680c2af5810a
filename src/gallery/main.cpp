// fernsby-gallery OUTDIR [--lang CODE]… [FILTER…]: renders every page of the gallery, in the
// light and dark schemes and in English (left to right) and Arabic (right to left), to
// OUTDIR/<page>-<light|dark>-<code>.png; each --lang adds a language (zh-Hans, ja, …), so text
// of every script can be looked at. With filters, only pages whose name contains one of them.
// Text is set in the language's own face, as in the window. Uses the offscreen platform unless
// another is asked for.
#include "common/Lang.h"
#include "common/LanguageState.h"
#include "gallery/GalleryPage.h"
#include "ui/Appearance.h"
#include "ui/LanguageFonts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLayout>
#include <QLocale>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kFrameMargin = 24;

struct Variant {
    const char* schemeName;
    AppearanceMode mode;
    Lang lang;
};

std::vector<Variant> variantsFor(const std::vector<Lang>& langs)
{
    std::vector<Variant> variants;
    for (auto [name, mode] : {std::pair{"light", AppearanceMode::light}, std::pair{"dark", AppearanceMode::dark}})
        for (Lang lang : langs)
            variants.push_back({name, mode, lang});
    return variants;
}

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
    // Pictures show components at rest, without a keyboard focus ring, but for the one control a
    // page names: it takes the focus as Tab gives it, which needs the window to be the active one.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    if (!page.focus.isEmpty()) {
        frame->activateWindow();
        QDeadlineTimer deadline(5000);
        while (!frame->isActiveWindow() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        auto* target = frame->findChild<QWidget*>(page.focus);
        if (!target) {
            std::fprintf(stderr, "fernsby-gallery: %s has no control named %s\n", qPrintable(page.name),
                         qPrintable(page.focus));
            return false;
        }
        target->setFocus(Qt::TabFocusReason);
        if (!target->hasFocus()) {
            std::fprintf(stderr, "fernsby-gallery: %s could not focus %s\n", qPrintable(page.name), qPrintable(page.focus));
            return false;
        }
    }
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
        std::fprintf(stderr, "usage: fernsby-gallery OUTDIR [--lang CODE]... [FILTER...]\n");
        return 2;
    }
    const QString outdir = args.first();
    std::vector<Lang> langs{Lang::en, Lang::ar};
    QStringList filters;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--lang") && i + 1 < args.size()) {
            const std::optional<Lang> lang = langFromRawValue(args[++i]);
            if (!lang) {
                std::fprintf(stderr, "fernsby-gallery: unknown language %s\n", qPrintable(args[i]));
                return 2;
            }
            if (std::find(langs.begin(), langs.end(), *lang) == langs.end())
                langs.push_back(*lang);
        } else {
            filters << args[i];
        }
    }
    if (!QDir().mkpath(outdir)) {
        std::fprintf(stderr, "fernsby-gallery: cannot create %s\n", qPrintable(outdir));
        return 1;
    }

    // Pictures show the end state of every change.
    Appearance::setReduceMotion(true);

    int written = 0, failed = 0;
    for (const Variant& variant : variantsFor(langs)) {
        LanguageState::shared().setValue(variant.lang);
        LanguageFonts::apply(variant.lang);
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
