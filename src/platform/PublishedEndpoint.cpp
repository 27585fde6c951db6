#include "platform/PublishedEndpoint.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace lumbra {

namespace {

bool isAbstractName(const QString& name)
{
    const QString prefix = PublishedEndpoint::abstractPrefix();
    if (name.size() != prefix.size() + PublishedEndpoint::abstractDigestSize || !name.startsWith(prefix))
        return false;
    return std::all_of(name.begin() + prefix.size(), name.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

} // namespace

QString PublishedEndpoint::abstractPrefix()
{
    return QStringLiteral("@lumbra-%1-").arg(::geteuid());
}

std::optional<QString> PublishedEndpoint::accept(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes.size() > maximumSize || bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder.decode(bytes);
    if (!decoder.hasError() && isAbstractName(path))
        return path;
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
