/*
 * Runs the security collection on a worker pool and hands the result back to the object's own
 * thread, where the report and the loading flag change and are announced.
 */
#include "screens/protection/ProtectionViewModel.h"

#include "common/ResultGuard.h"
#include "common/WorkPools.h"
#include "services/SecurityChecks.h"

#include <QtConcurrent/QtConcurrentRun>

ProtectionViewModel::ProtectionViewModel(QObject* parent)
    : ProtectionViewModel([] { return SecurityChecks::collect(SecurityChecks::Sources::forThisMachine()); }, parent)
{
}

ProtectionViewModel::ProtectionViewModel(Collect collect, QObject* parent)
    : QObject(parent)
    , m_collect(std::move(collect))
{
}

void ProtectionViewModel::refresh()
{
    if (m_isLoading)
        return;
    setLoading(true);
    // The worker gets its own copy of the collection and never touches this object.
    whenReady(QtConcurrent::run(WorkPools::scans(), [collect = m_collect] { return collect(); }), this,
              [this](const ProtectionReport& report) {
                  // Loading ends last, so a refresh() called from a reportChanged handler does
                  // nothing.
                  m_report = report;
                  emit reportChanged();
                  setLoading(false);
              });
}

void ProtectionViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}
