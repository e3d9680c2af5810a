/*
 * Lookups try the stored map before the registered one, and one mutex guards both.
 */
#include "platform/UserDefaults.h"

namespace platform {

QVariant MemoryUserDefaults::value(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_stored.constFind(key); it != m_stored.constEnd())
        return *it;
    return m_registered.value(key);
}

void MemoryUserDefaults::setValue(const QString& key, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    m_stored.insert(key, value);
    // The lock is still held here and std::mutex is not recursive, so an override that calls
    // value() or setValue() would deadlock.
    persistLocked(m_stored);
}

void MemoryUserDefaults::removeValue(const QString& key)
{
    std::lock_guard lock(m_mutex);
    // Removing an absent key skips the write; a registered default shows through again afterwards.
    if (m_stored.remove(key) > 0)
        persistLocked(m_stored);
}

void MemoryUserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard lock(m_mutex);
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        m_registered.insert(it.key(), it.value());
}

bool MemoryUserDefaults::hasStoredValue(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_stored.contains(key);
}

} // namespace platform
