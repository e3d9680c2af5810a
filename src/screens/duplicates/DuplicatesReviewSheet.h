#pragma once

#include "models/DuplicateFile.h"
#include "models/DuplicateGroup.h"
#include "ui/Sheet.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

class PrimaryGradientButton;
class QListView;
class SoftCapsuleButton;
class ThemedLabel;

// The last step before duplicates go to the Trash: group by group, the copy that stays and the
// copies that go, with their total. It moves nothing and never closes itself: Cancel, Escape and
// the window's close button call `onCancel`, the move button and a clean Return (see
// ActivationKeyGuard) call `onConfirm`; the screen ends the sheet.
class DuplicatesReviewSheet : public Sheet {
    Q_OBJECT
public:
    using Keeper = std::function<std::filesystem::path(const DuplicateGroup&)>;

    // One group's block: the group (an index into the groups given) and its files that are
    // among those to remove (indexes into the group's files, in the group's order).
    struct ReviewSection {
        std::size_t group = 0;
        std::vector<std::size_t> files;
        friend bool operator==(const ReviewSection&, const ReviewSection&) = default;
    };

    // A block per group, in the groups' order, for each group with at least one of `files`;
    // files of no group are in no block.
    static std::vector<ReviewSection> sections(const std::vector<DuplicateFile>& files,
                                               const std::vector<DuplicateGroup>& groups);

    DuplicatesReviewSheet(const std::vector<DuplicateFile>& files, const std::vector<DuplicateGroup>& groups,
                          const Keeper& keeper, std::function<void()> onConfirm, std::function<void()> onCancel,
                          QWidget* parent = nullptr);
    ~DuplicatesReviewSheet() override;

    // "Files: N · size", over every file given, those of no group included.
    QString summaryText() const;
    QListView* list() const { return m_list; }
    PrimaryGradientButton* confirmButton() const { return m_confirm; }
    SoftCapsuleButton* cancelButton() const { return m_cancel; }

private:
    QString m_summary;
    bool m_canConfirm = false;
    std::function<void()> m_onConfirm;
    QListView* m_list = nullptr;
    PrimaryGradientButton* m_confirm = nullptr;
    SoftCapsuleButton* m_cancel = nullptr;
};
