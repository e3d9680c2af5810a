#pragma once

#include "ui/Card.h"

#include <QString>

#include <filesystem>
#include <vector>

class DuplicateFileRow;
class DuplicatesViewModel;
class FitLabel;
class IconTile;
class RevealService;
class ThemedLabel;

// One group of identical files: the kept file's type and name, how many copies there are and
// how large each is, the space the extra copies take on a warm capsule, and a row per file, the
// kept one first. The title, icon and order follow the keeper as the user changes it.
class DuplicateGroupCard : public Card {
    Q_OBJECT
public:
    DuplicateGroupCard(DuplicatesViewModel& model, QString groupId, RevealService& reveal, QWidget* parent = nullptr);

    const QString& groupId() const { return m_groupId; }
    const std::vector<DuplicateFileRow*>& rows() const { return m_rows; }

    QString titleText() const;
    QString copiesText() const;
    QString wastedText() const;
    QString iconSymbol() const { return m_symbol; }

    // The keeper may have changed: title, icon and row order follow it.
    void refreshKeeper();
    // The choice changed: the rows draw it again.
    void repaintRows();

private:
    void build();

    DuplicatesViewModel& m_model;
    QString m_groupId;
    RevealService& m_reveal;
    IconTile* m_icon = nullptr;
    FitLabel* m_title = nullptr;
    ThemedLabel* m_copies = nullptr;
    QWidget* m_wasted = nullptr;
    QWidget* m_rowsBox = nullptr;
    std::vector<DuplicateFileRow*> m_rows;
    std::filesystem::path m_shownKeeper;
    QString m_symbol;
};
