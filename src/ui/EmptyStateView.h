#pragma once

#include <QWidget>

#include <optional>

class ThemedLabel;

// The placeholder of an empty list or screen: a large symbol, a title and an optional
// message, centred in all the space offered.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    EmptyStateView(const QString& systemImage, const QString& title, std::optional<QString> message = std::nullopt,
                   QWidget* parent = nullptr);

    QString title() const;
    // Empty when there is no message line.
    QString message() const;
    bool hasMessage() const { return m_message != nullptr; }

private:
    ThemedLabel* m_title = nullptr;
    ThemedLabel* m_message = nullptr;
};
