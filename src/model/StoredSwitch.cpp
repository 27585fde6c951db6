/*
 * Mirrors one stored boolean in memory, so reading it needs no store lookup.
 */
#include "model/StoredSwitch.h"

#include <utility>

namespace lumbra {

// m_value is read through m_store and m_key, so it must stay declared after them.
StoredSwitch::StoredSwitch(SettingsStore& store, QString key, bool fallback)
    : m_store(store), m_key(std::move(key)), m_value(m_store.boolean(m_key).value_or(fallback))
{}

bool StoredSwitch::set(bool value)
{
    m_store.setBool(m_key, value);
    return std::exchange(m_value, value) != value;
}

} // namespace lumbra
