/*
 * Builds the whole dialog once, in the constructor, as a single vertical column: icon, name,
 * version, subtitle, divider, a two-column grid with a row for each entry of libraries(), and the
 * close button. The texts are looked up during construction and handed to the labels as finished
 * strings. The width is fixed as the last step, because it is measured from the filled column; a
 * widget added after that would not be counted.
 */
#include "ui/AboutDialog.h"

#include "common/Localized.h"
#include "ui/AppIdentity.h"
#include "ui/Divider.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Feeds both the pixmap request and the label's fixed size, so the picture and the space kept for
// it stay in step.
constexpr int kIconSize = 72;
// A floor, not the final width: a column that needs 460 makes the dialog 460 wide, while one that
// needs 380 leaves it at 420.
constexpr int kWidth = 420;

} // namespace

const std::vector<AboutDialog::Library>& AboutDialog::libraries()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order here is the order of the rows.
    static const std::vector<Library> list = {
        {QStringLiteral("Qt 6"), QStringLiteral("LGPL-3.0-only")},
        {QStringLiteral("Nettle"), QStringLiteral("LGPL-3.0-or-later OR GPL-2.0-or-later")},
        {QStringLiteral("libplist"), QStringLiteral("LGPL-2.1-or-later")},
        {QStringLiteral("GLib"), QStringLiteral("LGPL-2.1-or-later")},
        {QStringLiteral("ICU"), QStringLiteral("Unicode-DFS-2016")},
        {QStringLiteral("libsensors"), QStringLiteral("LGPL-2.1-or-later")},
        {QStringLiteral("Material Icons"), QStringLiteral("Apache-2.0")},
        {QStringLiteral("Noto Sans, Noto Sans CJK"), QStringLiteral("OFL-1.1")},
    };
    return list;
}

QString AboutDialog::versionText(const QString& applicationVersion)
{
    return applicationVersion.isEmpty() ? QStringLiteral("1.0") : applicationVersion;
}

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(localized(QStringLiteral("menu.about")));
    setWindowIcon(AppIdentity::icon());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 22);
    // With no automatic spacing, each gap in the column is exactly the addSpacing() between two
    // widgets; a value here would be added on top of them.
    column->setSpacing(0);

    // Made without a parent, like the other widgets here: the layout belongs to the dialog, so
    // adding a widget to it makes the dialog its owner.
    auto* icon = new QLabel;
    icon->setPixmap(AppIdentity::icon().pixmap(kIconSize, kIconSize));
    icon->setFixedSize(kIconSize, kIconSize);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    auto* name = new ThemedLabel(QStringLiteral("Fernsby"), Theme::fontDisplay(), Theme::textPrimary());
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    column->addSpacing(2);
    auto* version = new ThemedLabel(
        localizedFormat(QStringLiteral("about.version"), {versionText(QCoreApplication::applicationVersion())}),
        Theme::fontCallout(), Theme::textSecondary());
    version->setObjectName(QStringLiteral("version"));
    version->setAlignment(Qt::AlignHCenter);
    column->addWidget(version);
    column->addSpacing(10);
    auto* line = new ThemedLabel(localized(QStringLiteral("ui.subtitle")), Theme::fontBody(), Theme::textPrimary());
    line->setAlignment(Qt::AlignHCenter);
    // Wrapping lets a long translation grow downwards instead of forcing the dialog wider.
    line->setWordWrap(true);
    column->addWidget(line);
    column->addSpacing(18);
    column->addWidget(new Divider);
    column->addSpacing(14);

    column->addWidget(new ThemedLabel(localized(QStringLiteral("about.libraries")), Theme::fontCaptionBold(),
                                      Theme::textSecondary()));
    column->addSpacing(8);
    auto* table = new QGridLayout;
    table->setHorizontalSpacing(16);
    table->setVerticalSpacing(4);
    int row = 0;
    for (const Library& library : libraries()) {
        auto* libraryName = new ThemedLabel(library.name, Theme::fontCallout(), Theme::textPrimary());
        auto* licence = new ThemedLabel(library.licence, Theme::fontCallout(), Theme::textSecondary());
        // Names and identifiers are Latin: they read left to right in an Arabic window too.
        licence->setLayoutDirection(Qt::LeftToRight);
        libraryName->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Only as wide as its text, at the leading side: a Latin name keeps to the leading edge
        // of an Arabic window too.
        table->addWidget(libraryName, row, 0, Qt::AlignLeading);
        table->addWidget(licence, row, 1, Qt::AlignTrailing);
        ++row;
    }
    // The name column takes all spare width, which keeps the licences against the trailing edge.
    table->setColumnStretch(0, 1);
    // The grid has no parent until this call, which also hands the labels already in it to the
    // dialog.
    column->addLayout(table);
    column->addSpacing(20);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = new SoftCapsuleButton(localized(QStringLiteral("common.close")));
    m_close->setMinimumCapsuleHeight(34);
    // Closes with the Accepted result; accept() by itself hides the dialog and does not delete it.
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_close);
    column->addLayout(buttons);
    // Wider than usual where a name and its licence need it: neither is ever cut.
    setFixedWidth(std::max(kWidth, column->totalMinimumSize().width()));
}
