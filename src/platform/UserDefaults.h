#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>

namespace platform {

// A typed key-value store of the user's preferences. Values are QVariants of the property-list
// kinds: bool, qint64, double, QString, QStringList / QVariantList, QVariantMap, QByteArray,
// QDateTime. A lookup reads the persistent domain first, then the registration domain, which
// lives only in memory and is never written anywhere. Thread-safe.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The stored value, else the registered default, else an invalid QVariant.
    virtual QVariant value(const QString& key) const = 0;
    // Stores the value and writes the persistent domain through to its backing store.
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void removeValue(const QString& key) = 0;
    // Adds to the registration domain (a later registration of a key replaces the earlier).
    virtual void registerDefaults(const QVariantMap& defaults) = 0;
    // True when the persistent domain holds the key (registered defaults do not count).
    virtual bool hasStoredValue(const QString& key) const = 0;
};

// Kept in memory only: the registration domain of every store, and the whole store in tests.
class MemoryUserDefaults : public UserDefaults {
public:
    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void removeValue(const QString& key) override;
    void registerDefaults(const QVariantMap& defaults) override;
    bool hasStoredValue(const QString& key) const override;

protected:
    // Called with the lock held after every change of the persistent domain.
    virtual void persistLocked(const QVariantMap& /*stored*/) {}
    mutable std::mutex m_mutex;
    QVariantMap m_stored;
    QVariantMap m_registered;
};

// The process-wide store of the user's preferences, created on first use: a PlistUserDefaults
// over the user's settings file (see PlistUserDefaults::standardFile()).
UserDefaults& standardUserDefaults();

} // namespace platform
