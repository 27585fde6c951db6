#include "platform/PublishedEndpoint.h"

#include "platform/LocalSocketAddress.h"
#include "platform/PeerUser.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace lumbra {

namespace {

bool isAbstractName(const QString& name, const QString& prefix)
{
    if (name.size() != prefix.size() + PublishedEndpoint::abstractDigestSize || !name.startsWith(prefix))
        return false;
    return std::all_of(name.begin() + prefix.size(), name.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

bool isAbstractName(const QString& name)
{
    return isAbstractName(name, PublishedEndpoint::abstractPrefix());
}

// The text in \a bytes when it is well-formed UTF-8 and no longer than a socket address holds.
std::optional<QString> textIn(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes.size() > PublishedEndpoint::maximumSize || bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The user listening at the abstract \a name, as the system tells it: a name says nothing.
std::optional<unsigned> listenerAt(const QString& name)
{
    const std::optional<LocalSocketAddress> address = LocalSocketAddress::of(name);
    if (!address)
        return std::nullopt;
    // Non-blocking: a full queue costs no wait, only the answer.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    std::optional<unsigned> user;
    if (::connect(fd, address->data(), address->size()) == 0)
        user = PeerUser::of(fd);
    ::close(fd);
    return user;
}

// The owner of the first folder on \a path that this user cannot search, when it is another user.
std::optional<unsigned> ownerOfClosedFolder(const QString& path)
{
    QString folder = path.left(path.lastIndexOf(u'/'));
    std::optional<unsigned> owner;
    // From the innermost folder outwards: the last closed one met is the first on the way in.
    while (!folder.isEmpty()) {
        const QByteArray encoded = QFile::encodeName(folder);
        struct stat info {};
        if (::stat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
            ::access(encoded.constData(), X_OK) != 0)
            owner = info.st_uid;
        folder = folder.left(folder.lastIndexOf(u'/'));
    }
    if (owner == ::geteuid())
        return std::nullopt;
    return owner;
}

} // namespace

QString PublishedEndpoint::abstractPrefix()
{
    return QStringLiteral("@lumbra-%1-").arg(::geteuid());
}

std::optional<QString> PublishedEndpoint::accept(QByteArrayView bytes)
{
    const std::optional<QString> text = textIn(bytes);
    if (!text)
        return std::nullopt;
    const QString& path = *text;
    if (isAbstractName(path))
        return path;
    if (!path.startsWith(u'/') || QDir::cleanPath(path) != path)
        return std::nullopt;
    // lstat: a link could lead anywhere. The socket's own mode still decides who may connect.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
        info.st_uid != ::geteuid())
        return std::nullopt;
    return path;
}

std::optional<unsigned> PublishedEndpoint::otherOwner(QByteArrayView bytes)
{
    const std::optional<QString> text = textIn(bytes);
    if (!text)
        return std::nullopt;
    const QString& path = *text;
    if (path.startsWith(u'@')) {
        // Only the program's own form is asked: a forger could point anywhere else.
        static const QRegularExpression form(QStringLiteral("^@lumbra-(\\d{1,10})-"));
        const QRegularExpressionMatch match = form.match(path);
        if (!match.hasMatch() || !isAbstractName(path, match.captured(0)))
            return std::nullopt;
        const std::optional<unsigned> listener = listenerAt(path);
        if (!listener || *listener == ::geteuid() || QString::number(*listener) != match.captured(1))
            return std::nullopt;
        return listener;
    }
    if (!path.startsWith(u'/') || QDir::cleanPath(path) != path)
        return std::nullopt;
    struct stat info {};
    const QByteArray encoded = QFile::encodeName(path);
    if (::lstat(encoded.constData(), &info) == 0)
        return S_ISSOCK(info.st_mode) && info.st_uid != ::geteuid() ? std::optional<unsigned>(info.st_uid)
                                                                    : std::nullopt;
    return errno == EACCES ? ownerOfClosedFolder(path) : std::nullopt;
}

} // namespace lumbra
