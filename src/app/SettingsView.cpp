/*
 * Builds the settings screen once, in the constructor, as a scrolling column of titled cards, with
 * texts translated at that moment. Most settings travel in a loop: a control's signal calls a
 * setter on the store, and the store's change signal brings the value back to the control with its
 * signals blocked, so nothing is written twice. Controls are filled before they are connected,
 * which keeps the initial values from being written as if the user had chosen them. The list of
 * removal modes also depends on advanced mode, so it is rebuilt from the store whenever either one
 * changes. The folder rows only read: they show what the permission manager last reported.
 */
#include "app/SettingsView.h"

#include "app/SettingsForm.h"
#include "common/AppLanguage.h"
#include "common/AppearanceMode.h"
#include "common/LocalizationManager.h"
#include "common/Localized.h"
#include "common/PermissionManager.h"
#include "common/SettingsStore.h"
#include "models/RemovalMode.h"
#include "models/TemperatureSource.h"
#include "ui/Symbols.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The large-file threshold: 10 to 5000 MB in steps of 10. A typed value off the step is not
// taken; leaving the field puts the last valid value back.
class ThresholdSpinBox : public QSpinBox {
public:
    ThresholdSpinBox()
    {
        setRange(SettingsView::kThresholdMin, SettingsView::kThresholdMax);
        setSingleStep(SettingsView::kThresholdStep);
        setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
        // Holds valueChanged back until Enter or loss of focus. With tracking on, typing 1000
        // would store 10, then 100, then 1000, since each of them is a valid value.
        setKeyboardTracking(false);
        // There are 499 steps between the two ends, so a held arrow has to speed up to be of use.
        setAccelerated(true);
    }

protected:
    // The base class judges digits and range first, and only a value it accepts is tested against
    // the step: 250 passes, 255 leaves 5 over and becomes Intermediate. Intermediate, not Invalid,
    // because Invalid refuses the keystroke itself, and a number such as 125 could then never be
    // passed through on the way to 1250.
    QValidator::State validate(QString& text, int& pos) const override
    {
        const QValidator::State state = QSpinBox::validate(text, pos);
        if (state != QValidator::Acceptable)
            return state;
        return valueFromText(text) % SettingsView::kThresholdStep == 0 ? state : QValidator::Intermediate;
    }
};

// How one access state is shown: a translation key and a colour. The key points at a string
// literal, so it stays valid when the struct is returned by value.
struct AccessLook {
    const char* key;
    ThemeColor color;
};

AccessLook lookOf(PermissionManager::Access access)
{
    switch (access) {
    case PermissionManager::Access::granted:
        return {"set.accessGranted", Theme::success()};
    case PermissionManager::Access::denied:
        return {"set.accessDenied", Theme::danger()};
    case PermissionManager::Access::unknown:
        return {"set.accessUnknown", Theme::textSecondary()};
    }
    // Reached only by a value outside the enumerators, which is shown as unknown. The switch has
    // no default label, so a compiler that checks enum switches can point out an enumerator added
    // later.
    return {"set.accessUnknown", Theme::textSecondary()};
}

// Ties one folder's getter and change signal to a label. `read` is called once for the first
// display; after that the signal must carry the new Access itself, because `show` takes it as its
// argument and does not call the getter again.
template <typename Signal>
QWidget* accessRow(const QString& labelKey, PermissionManager& permissions, PermissionManager::Access (PermissionManager::*read)() const,
                   Signal changed, const QString& name)
{
    auto* value = new ThemedLabel(QString(), Theme::fontBodyMedium(), Theme::textSecondary());
    value->setObjectName(name);
    auto show = [value](PermissionManager::Access access) {
        const AccessLook look = lookOf(access);
        value->setText(localized(QString::fromLatin1(look.key)));
        value->setColor(look.color);
    };
    show((permissions.*read)());
    // The label is the connection's context object, so the connection ends with the label and the
    // pointer captured in `show` is not used after it.
    QObject::connect(&permissions, changed, value, show);
    return settingsform::row(localized(labelKey), value);
}

// A check box that writes its setting on every click and shows the store's value after a
// change made anywhere else (the tray's panel, another screen).
template <typename Signal>
QCheckBox* toggle(const QString& key, SettingsStore& store, bool value, void (SettingsStore::*write)(bool), Signal changed)
{
    auto* box = new QCheckBox(localized(key));
    box->setFont(Theme::fontBody());
    box->setObjectName(key);
    // Set before the connections below, so the starting value is not written back to the store.
    box->setChecked(value);
    QObject::connect(box, &QCheckBox::toggled, &store, [&store, write](bool on) { (store.*write)(on); });
    QObject::connect(&store, changed, box, [box](bool on) {
        // Without the blocker, setChecked() would emit toggled and send the store's own value back
        // to it.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    });
    return box;
}

// Shows the item whose data is `value` without writing it back.
void select(QComboBox* combo, int value)
{
    const QSignalBlocker quiet(combo);
    // A value the list does not hold gives -1, which leaves the combo with no current item. The
    // blocker keeps that index from reaching the handler that writes the setting.
    combo->setCurrentIndex(combo->findData(value));
}

} // namespace

// The three services are kept as references and used by the handlers, so they must outlive the
// view. `m_advanced` starts from the store, which lets the first advanced-mode signal be compared
// with the real earlier value.
SettingsView::SettingsView(SettingsStore& settings, PermissionManager& permissions, LocalizationManager& localization,
                           const TrayStatus* tray, MenuBarPreferences::SensorReader readSensors, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_permissions(permissions)
    , m_localization(localization)
    , m_advanced(settings.advancedMode())
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the viewport's width. With the horizontal bar off, content laid out
    // wider than the viewport could not be reached.
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page scrolls to the focused control and takes no stop of its own.
    scroller->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroller);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("settingsBody"));
    scroller->setWidget(body);
    scroller->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns the body's background fill on.
    body->setAutoFillBackground(false);
    auto* page = new QVBoxLayout(body);
    page->setContentsMargins(24, 16, 24, 24);
    page->setSpacing(10);

    // 1. Language: every language by its own name, only "system" translated.
    QVBoxLayout* section = settingsform::addSection(page, localized(QStringLiteral("set.langSection")));
    auto* language = new QComboBox;
    language->setObjectName(QStringLiteral("language"));
    // Each item carries its enum value as data. Selection and writing go through that data and not
    // through the position, so the order of the list is free to change.
    for (AppLanguage lang : allAppLanguages())
        language->addItem(displayName(lang), int(lang));
    language->setCurrentIndex(language->findData(int(m_localization.language())));
    connect(language, &QComboBox::currentIndexChanged, this, [this, language](int index) {
        // A new language rebuilds this screen; the change goes out after this call returns.
        const auto chosen = AppLanguage(language->itemData(index).toInt());
        // The queued call captures the manager and the value, not the view or the combo, so it
        // still works when both are gone by the time it runs. The manager is also the receiver: if
        // it is destroyed first, Qt drops the call.
        QMetaObject::invokeMethod(&m_localization, [manager = &m_localization, chosen] { manager->setLanguage(chosen); },
                                  Qt::QueuedConnection);
    });
    section->addWidget(settingsform::row(localized(QStringLiteral("set.language")), language));

    // 2. Display.
    section = settingsform::addSection(page, localized(QStringLiteral("set.displaySection")));
    auto* appearance = new QComboBox;
    appearance->setObjectName(QStringLiteral("appearance"));
    for (AppearanceMode mode : allAppearanceModes())
        appearance->addItem(title(mode), int(mode));
    appearance->setCurrentIndex(appearance->findData(int(m_settings.appearance())));
    connect(appearance, &QComboBox::currentIndexChanged, this, [this, appearance](int index) {
        m_settings.setAppearance(AppearanceMode(appearance->itemData(index).toInt()));
    });
    connect(&m_settings, &SettingsStore::appearanceChanged, appearance,
            [appearance](AppearanceMode mode) { select(appearance, int(mode)); });
    section->addWidget(settingsform::row(localized(QStringLiteral("set.appearance")), appearance));

    // 3. The menu-bar monitor draws its own section.
    page->addWidget(new MenuBarPreferences(m_settings, tray, std::move(readSensors)));

    // 4. Temperature.
    section = settingsform::addSection(page, localized(QStringLiteral("set.tempSection")));
    auto* source = new QComboBox;
    source->setObjectName(QStringLiteral("temperatureSource"));
    // The text's key is "temp.src." followed by the source's raw value, so a new or renamed source
    // needs a translation under the matching key.
    for (TemperatureSource s : allTemperatureSources())
        source->addItem(localized(QStringLiteral("temp.src.") + rawValue(s)), int(s));
    source->setCurrentIndex(source->findData(int(m_settings.temperatureSource())));
    connect(source, &QComboBox::currentIndexChanged, this, [this, source](int index) {
        m_settings.setTemperatureSource(TemperatureSource(source->itemData(index).toInt()));
    });
    connect(&m_settings, &SettingsStore::temperatureSourceChanged, source,
            [source](TemperatureSource value) { select(source, int(value)); });
    section->addWidget(settingsform::row(localized(QStringLiteral("set.tempSource")), source));
    section->addWidget(settingsform::caption(localized(QStringLiteral("set.tempSourceCaption"))));

    // 5. Scanning.
    section = settingsform::addSection(page, localized(QStringLiteral("set.scanSection")));
    section->addWidget(toggle(QStringLiteral("set.autoScanOnLaunch"), m_settings, m_settings.autoScanOnLaunch(),
                              &SettingsStore::setAutoScanOnLaunch, &SettingsStore::autoScanOnLaunchChanged));
    auto* threshold = new ThresholdSpinBox;
    threshold->setObjectName(QStringLiteral("threshold"));
    // Clamped as a 64-bit number before the cast, so a huge value cannot wrap in the int. A stored
    // 8000 shows as 5000, and since nothing is connected yet, the store keeps its 8000.
    threshold->setValue(int(std::clamp<qint64>(m_settings.downloadsThresholdMB(), kThresholdMin, kThresholdMax)));
    auto* thresholdLabel = new ThemedLabel(QString(), Theme::fontBody(), Theme::textPrimary());
    thresholdLabel->setObjectName(QStringLiteral("thresholdLabel"));
    // The label, with the figure it shows, names the field for a screen reader.
    thresholdLabel->setBuddy(threshold);
    auto showThreshold = [thresholdLabel](qint64 value) {
        thresholdLabel->setText(localizedFormat(QStringLiteral("set.largeFileThreshold"), {static_cast<long long>(value)}));
    };
    // Takes the figure from the field, not the store, so label and field agree after clamping.
    showThreshold(threshold->value());
    connect(threshold, &QSpinBox::valueChanged, this, [this, showThreshold](int value) {
        m_settings.setDownloadsThresholdMB(value);
        showThreshold(value);
    });
    connect(&m_settings, &SettingsStore::downloadsThresholdMBChanged, threshold, [threshold, showThreshold](qint64 value) {
        // The blocker also silences the handler above, which would have updated the label, so the
        // label is refreshed by hand below.
        const QSignalBlocker quiet(threshold);
        threshold->setValue(int(std::clamp<qint64>(value, kThresholdMin, kThresholdMax)));
        showThreshold(threshold->value());
    });
    // Laid out here because settingsform::row() takes its label as plain text, while this label
    // changes with the value. The stretch gives it the spare width.
    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(thresholdLabel, 1);
    thresholdRow->addWidget(threshold);
    section->addLayout(thresholdRow);

    // 6. Deletion safety.
    section = settingsform::addSection(page, localized(QStringLiteral("set.deletionSafetySection")));
    section->addWidget(settingsform::symbolLine(u"checkmark.shield.fill"_sym, localized(QStringLiteral("set.alwaysConfirm")),
                                                Theme::success()));
    m_removalMode = new QComboBox;
    m_removalMode->setObjectName(QStringLiteral("removalMode"));
    rebuildRemovalModes();
    // An index of -1 means no current item. Its empty data would convert to 0 and be written as
    // though it were a chosen mode, hence the check.
    connect(m_removalMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_settings.setRemovalMode(RemovalMode(m_removalMode->itemData(index).toInt()));
    });
    section->addWidget(settingsform::row(localized(QStringLiteral("set.defaultRemovalMode")), m_removalMode));
    section->addWidget(toggle(QStringLiteral("set.showRiskyItems"), m_settings, m_settings.showRiskyItems(),
                              &SettingsStore::setShowRiskyItems, &SettingsStore::showRiskyItemsChanged));
    section->addWidget(toggle(QStringLiteral("set.advancedMode"), m_settings, m_settings.advancedMode(),
                              &SettingsStore::setAdvancedMode, &SettingsStore::advancedModeChanged));
    connect(&m_settings, &SettingsStore::advancedModeChanged, this, [this](bool on) {
        // Leaving advanced mode takes permanent deletion away; an assignment of the same value
        // changes nothing.
        const bool left = m_advanced && !on;
        // Updated only after `left` is computed from the old value. Going from true to false
        // resets the mode; a second false finds `m_advanced` already false and leaves the mode
        // alone.
        m_advanced = on;
        if (left)
            m_settings.setRemovalMode(RemovalMode::trash);
        // Runs on entering advanced mode too, where it adds the permanent item. It comes after the
        // reset, so the list is built from the mode that now applies.
        rebuildRemovalModes();
    });
    connect(&m_settings, &SettingsStore::removalModeChanged, this, [this] { rebuildRemovalModes(); });
    section->addWidget(settingsform::caption(localized(QStringLiteral("set.advancedModeCaption"))));

    // 7. Folder permissions: the last probe's answers; the refresh button alone probes.
    section = settingsform::addSection(page, localized(QStringLiteral("set.folderPermissionsSection")));
    section->addWidget(accessRow(QStringLiteral("set.downloads"), m_permissions, &PermissionManager::downloads,
                                 &PermissionManager::downloadsChanged, QStringLiteral("access-downloads")));
    section->addWidget(accessRow(QStringLiteral("set.desktop"), m_permissions, &PermissionManager::desktop,
                                 &PermissionManager::desktopChanged, QStringLiteral("access-desktop")));
    section->addWidget(accessRow(QStringLiteral("set.documents"), m_permissions, &PermissionManager::documents,
                                 &PermissionManager::documentsChanged, QStringLiteral("access-documents")));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // The privacy pane exists on other desktops only; without it the button would do nothing.
    if (PermissionManager::canOpenPrivacySettings()) {
        auto* open = new TextButton(localized(QStringLiteral("set.openPermissionSettings")), Theme::accent(), Theme::fontBody());
        connect(open, &QAbstractButton::clicked, &m_permissions, &PermissionManager::openPrivacySettings);
        buttons->addWidget(open);
    }
    auto* refresh = new TextButton(localized(QStringLiteral("common.refresh")), Theme::accent(), Theme::fontBody());
    refresh->setObjectName(QStringLiteral("refreshPermissions"));
    // Nothing is read back here: new answers reach the rows above through the manager's change
    // signals.
    connect(refresh, &QAbstractButton::clicked, &m_permissions, &PermissionManager::refresh);
    buttons->addWidget(refresh);
    buttons->addStretch(1);
    section->addLayout(buttons);

    // 8. Safety policy and version.
    section = settingsform::addSection(page, localized(QStringLiteral("set.safetyPolicySection")));
    // Fixed statements, bound to no setting, shown in this order. Each pairs a symbol's name with
    // a translation key.
    const std::pair<const char16_t*, const char*> policy[] = {
        {u"checkmark.shield.fill", "set.policyNoUnauthorizedDeletion"},
        {u"lock.shield.fill", "set.policyExcludeSystemFolders"},
        {u"trash.fill", "set.policyTrashByDefault"},
        {u"folder.fill.badge.gearshape", "set.policyAllowedLocationsOnly"},
    };
    for (const auto& [symbol, key] : policy)
        section->addWidget(settingsform::symbolLine(QString::fromUtf16(symbol), localized(QString::fromLatin1(key)),
                                                    Theme::textPrimary()));
    // Read once, so the application's version has to be set before this screen is built.
    auto* version = new ThemedLabel(versionText(QCoreApplication::applicationVersion()), Theme::fontBody(), Theme::textSecondary());
    version->setObjectName(QStringLiteral("version"));
    section->addWidget(settingsform::row(localized(QStringLiteral("set.version")), version));
    section->addWidget(settingsform::row(localized(QStringLiteral("set.app")),
                                         new ThemedLabel(QStringLiteral("Fernsby"), Theme::fontBody(), Theme::textSecondary())));
    // Takes up spare height, so that in a tall window the cards stay together at the top.
    page->addStretch(1);
}

// Nothing to release by hand: the widgets belong to Qt's parent tree, and the services are not
// owned.
SettingsView::~SettingsView() = default;

QString SettingsView::versionText(const QString& applicationVersion)
{
    return applicationVersion.isEmpty() ? QStringLiteral("1.0") : applicationVersion;
}

// Refills the list from the store and selects the stored mode. It asks the store for advanced
// mode, so the store must already hold the new value when it sends its signal.
void SettingsView::rebuildRemovalModes()
{
    // Needed for the whole refill: the first item added to an empty combo becomes current and
    // signals it, which would write trash over a stored permanentDelete.
    const QSignalBlocker quiet(m_removalMode);
    m_removalMode->clear();
    m_removalMode->addItem(localized(titleKey(RemovalMode::trash)), int(RemovalMode::trash));
    if (m_settings.advancedMode())
        m_removalMode->addItem(localized(titleKey(RemovalMode::permanentDelete)), int(RemovalMode::permanentDelete));
    // A stored mode missing from the list gives -1, raised to 0, so the trash item is shown
    // instead of an empty field.
    m_removalMode->setCurrentIndex(std::max(0, m_removalMode->findData(int(m_settings.removalMode()))));
}
