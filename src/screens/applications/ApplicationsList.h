#pragma once

#include "models/InstalledApp.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class AppIcons;
class ApplicationsViewModel;

// The listed applications, one row per app, identified by the app's id: a new list with the
// same ids in the same order only repaints, any other resets the rows.
class AppListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int IdRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setApps(std::vector<InstalledApp> apps);
    const std::vector<InstalledApp>& apps() const { return m_apps; }
    const InstalledApp* app(int row) const;
    // The row of the app with `id`, or -1.
    int rowOf(const QString& id) const;
    // Every row repaints (the running snapshot or the language changed).
    void repaintAll();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<InstalledApp> m_apps;
};

// One application's row: its icon (or a tile), the name with a System or Running badge over
// its version, the size over the last use (in the warning colour past 182 days) or the install
// date, and at the trailing end Uninstall for an app that may go, or How to remove for one a
// system tool must remove. Uninstall is dimmed while the app runs (with a tooltip saying to quit
// it) or an uninstall runs; How to remove is always there. For the keyboard the button is the
// row: see handleKeysOf.
class AppRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The least height; a taller face (Arabic's, the CJK faces) makes rows taller so the name
    // over its version, and the size over its date, stay inside their row.
    static constexpr int kMinimumRowHeight = 62;
    static int rowHeight();

    AppRowDelegate(const ApplicationsViewModel& model, AppIcons& icons, QObject* parent = nullptr);

    // Where each part lies in `row`, mirrored for right-to-left layouts.
    struct Geometry {
        QRectF icon;
        QRectF name;
        QRectF badge;
        QRectF version;
        QRectF size;
        QRectF date;
        QRectF button;
    };
    // `figuresWidth`: what the size and the date of the row need; their column grows past its usual
    // width for them (a longer language's "last used" line), up to half of what the button leaves.
    static Geometry geometry(const QRectF& row, qreal buttonWidth, Qt::LayoutDirection direction,
                             qreal figuresWidth = 0);
    // What the size and the date of `app` take on one line each, the wider of the two.
    qreal figuresWidth(const InstalledApp& app) const;
    // The width of the row's button: the wider of its two labels, padded, so every row's button
    // and columns line up.
    static qreal buttonWidth();
    // The button's label for `app` (Uninstall or How to remove).
    static QString buttonText(const InstalledApp& app);
    // The badge's label for `app`, empty without one: System, else Running.
    QString badgeText(const InstalledApp& app) const;
    QString dateText(const InstalledApp& app) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Return, Enter and Space on `view`'s current row act as a click on its button, on a clean
    // stroke as a focused button takes them (the arrow keys move between rows); the focus ring
    // shows around that button. Uninstall only opens the review of what would go, as the click
    // does.
    void handleKeysOf(QAbstractItemView& view);

signals:
    // The row's Uninstall (only when it may be used).
    void uninstallClicked(const QString& appId);
    // The row's How to remove, with the button's rectangle in the view's viewport.
    void howToRemoveClicked(const QString& appId, const QRect& button);

private:
    // The click on the button of `app`'s row, lying at `button` in the view's viewport.
    void pressButton(const InstalledApp& app, const QRectF& button);

    const ApplicationsViewModel& m_model;
    AppIcons& m_icons;
};
