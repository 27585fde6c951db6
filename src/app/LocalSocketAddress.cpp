/*
 * Turns a file path into a Unix socket address, measuring the encoded bytes and not the
 * characters; the zeroed structure supplies the terminating NUL after the copied path.
 */
#include "app/LocalSocketAddress.h"

#include <algorithm>

#include <QFile>

namespace lumbra {

std::optional<LocalSocketAddress> LocalSocketAddress::of(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    LocalSocketAddress address;
    if (encoded.isEmpty() || encoded.contains('\0') ||
        static_cast<std::size_t>(encoded.size()) >= sizeof address.m_address.sun_path)
        return std::nullopt;
    address.m_address.sun_family = AF_UNIX;
    std::copy(encoded.begin(), encoded.end(), address.m_address.sun_path);
    return address;
}

} // namespace lumbra
