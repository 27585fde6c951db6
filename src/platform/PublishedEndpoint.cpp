#include "platform/PublishedEndpoint.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace lumbra {

std::optional<QString> PublishedEndpoint::accept(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes.size() > maximumSize || bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder.decode(bytes);
    if (decoder.hasError() || !path.startsWith(u'/') || QDir::cleanPath(path) != path)
        return std::nullopt;
    // lstat: a link could lead anywhere. The socket's own mode still decides who may connect.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
        info.st_uid != ::geteuid())
        return std::nullopt;
    return path;
}

} // namespace lumbra
