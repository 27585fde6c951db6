#pragma once

#include "model/SettingsStore.h"

#include <QString>

namespace lumbra {

/// One on/off preference and its stored copy: read once at the start (reading never writes),
/// written on every assignment, also of the value it already has.
class StoredSwitch final {
public:
    StoredSwitch(SettingsStore& store, QString key, bool fallback);

    bool value() const { return m_value; }
    /// Stores \a value; true when it differs from the one before.
    bool set(bool value);

private:
    SettingsStore& m_store;
    const QString m_key;
    bool m_value;
};

} // namespace lumbra
