// The toggle switch: off, on, disabled in both states, and with the keyboard focus.
#include "gallery/GalleryPage.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/ToggleSwitch.h"

#include <QGridLayout>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace switchpages {
namespace {

QWidget* switches()
{
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    struct Case {
        const char* name;
        bool on;
        bool enabled;
    };
    const Case cases[] = {{"Off", false, true},
                          {"On", true, true},
                          {"Off, disabled", false, false},
                          {"On, disabled", true, false},
                          {"Focused", true, true}};
    int row = 0;
    for (const Case& c : cases) {
        auto* toggle = new ToggleSwitch(QString::fromUtf8(c.name));
        toggle->setChecked(c.on);
        toggle->setEnabled(c.enabled);
        toggle->setObjectName(QString::fromUtf8(c.name).toLower());
        grid->addWidget(new ThemedLabel(QString::fromUtf8(c.name), Theme::fontBody(), Theme::textPrimary()), row, 0);
        grid->addWidget(toggle, row, 1);
        ++row;
    }
    grid->setColumnStretch(2, 1);
    return box;
}

const bool registered = registerGalleryPages({
    {QStringLiteral("toggle-switch"), switches, 240, 0, QStringLiteral("focused")},
});

} // namespace
} // namespace switchpages
