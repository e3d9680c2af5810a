#pragma once

#include "models/DuplicateFile.h"
#include "ui/PartedControl.h"

#include <QLineEdit>
#include <QPointer>
#include <QRectF>
#include <QString>

class DuplicatesViewModel;
class QMenu;
class RevealService;

// One file of a duplicate group: its checkbox, its path (fixed-width, elided in the middle, whole
// in the tooltip) over its modification date, then the kept badge, or the lock of a view-only
// copy and "Keep this copy", and a button that shows the file in the file manager. Everything
// it shows is read from the model when it paints, so a change of choice or keeper needs only a
// repaint. Drawn in one widget, without children, since a group can hold thousands of copies;
// a press on the path puts a read-only field over it so the path can be selected and copied.
// For the keyboard the tick, "Keep this copy" and the reveal button are the row's parts.
class DuplicateFileRow : public PartedControl {
    Q_OBJECT
public:
    DuplicateFileRow(DuplicatesViewModel& model, QString groupId, DuplicateFile file, RevealService& reveal,
                     QWidget* parent = nullptr);

    const DuplicateFile& file() const { return m_file; }
    const QString& groupId() const { return m_groupId; }

    bool isKeeper() const;
    bool isRemovable() const;
    bool isChecked() const;
    // The checkbox takes clicks: neither the keeper nor view-only.
    bool isCheckable() const { return !isKeeper() && isRemovable(); }

    QString pathText() const;
    QString dateText() const;
    // Where the row stands in its group (1-based, of `count`): the copies share a file name, so a
    // screen reader hears each by its place and whether it is the kept one.
    void setPlace(int place, int count);

    // Where each part lies in a row of `size`, mirrored for right-to-left layouts. Empty rects
    // for parts the row does not show.
    struct Geometry {
        QRectF checkbox;
        QRectF path;
        QRectF date;
        QRectF keptBadge;
        QRectF lock;
        QRectF keepThis;
        QRectF reveal;
    };
    static Geometry geometry(QSizeF size, bool isKeeper, bool removable, Qt::LayoutDirection direction);
    Geometry geometry() const;

    // The context menu's entries as shown now ("Show in folder", and "Keep this copy" unless kept).
    QMenu* makeContextMenu(QWidget* parent);
    // The field over the path while it is being selected; null otherwise.
    QLineEdit* pathField() const { return m_pathField; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The tick, "Keep this copy" (disabled on the kept copy) and the reveal button, in this order.
    std::vector<PartedControl::Part> parts() const override;
    void activatePart(int index) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Part { none, checkbox, path, keepThis, reveal };
    Part partAt(QPointF point) const;
    void activate(Part part);
    void showPathField();

    DuplicatesViewModel& m_model;
    QString m_groupId;
    DuplicateFile m_file;
    RevealService& m_reveal;
    Part m_pressed = Part::none;
    int m_height = 0;   // measured once: a group can hold thousands of rows, laid out often
    QPointer<QLineEdit> m_pathField;
};
