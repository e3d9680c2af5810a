#pragma once

#include "models/ProtectionReport.h"

#include <QObject>

#include <functional>
#include <optional>

// What the protection screen shows: the latest security report, kept visible while the next one
// is collected, and whether a collection runs. Main thread only.
class ProtectionViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<ProtectionReport> report READ report NOTIFY reportChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    using Collect = std::function<ProtectionReport()>;

    // Collects over this machine (SecurityChecks::collect).
    explicit ProtectionViewModel(QObject* parent = nullptr);
    // Tests hand in their own collection.
    explicit ProtectionViewModel(Collect collect, QObject* parent = nullptr);

    const std::optional<ProtectionReport>& report() const { return m_report; }
    bool isLoading() const { return m_isLoading; }

    // Collects a new report off the main thread; does nothing while one is being collected.
    Q_INVOKABLE void refresh();

signals:
    void reportChanged();
    void isLoadingChanged();

private:
    void setLoading(bool loading);

    Collect m_collect;
    std::optional<ProtectionReport> m_report;
    bool m_isLoading = false;
};
