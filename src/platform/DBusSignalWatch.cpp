#include "platform/DBusSignalWatch.h"

namespace lumbra {

DBusSignalWatch::DBusSignalWatch(QDBusConnection connection, DBusSignalSource source, Handler handler)
    : m_connection(std::move(connection)), m_source(std::move(source)), m_handler(std::move(handler))
{
    // Checked first: connect() on an absent bus would only fail, but quietly skipping it is the point.
    if (m_connection.isConnected()) {
        m_connected = m_connection.connect(m_source.service, m_source.path, m_source.interface, m_source.name,
                                           this, SLOT(deliver(QDBusMessage)));
    }
}

DBusSignalWatch::~DBusSignalWatch()
{
    if (m_connected) {
        m_connection.disconnect(m_source.service, m_source.path, m_source.interface, m_source.name, this,
                                SLOT(deliver(QDBusMessage)));
    }
}

void DBusSignalWatch::deliver(const QDBusMessage& message)
{
    // A copy: the handler may end this watch.
    const Handler handler = m_handler;
    handler(message);
}

} // namespace lumbra
