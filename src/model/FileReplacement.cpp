#include "model/FileReplacement.h"

#include <cerrno>

#include <QSaveFile>

namespace lumbra {

Result<Done> FileReplacement::write(const QString& path, const QByteArray& contents)
{
    // Unbuffered, so that a full disk fails the write itself: Qt 6.4's QSaveFile would otherwise
    // learn of it only while committing, and still replace the old file with a short one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Result<Done>::failed(file.errorString());
    errno = 0;
    if (file.write(contents) != contents.size() || !file.flush()) {
        // errno is the system's word for it (a full disk); Qt's own text is often "Unknown error".
        const QString reason = errno != 0 ? qt_error_string(errno) : file.errorString();
        // The old file stays as it was; the half-written new one is removed.
        file.cancelWriting();
        file.commit();
        return Result<Done>::failed(reason);
    }
    if (!file.commit())
        return Result<Done>::failed(file.errorString());
    return Result<Done>::done({});
}

} // namespace lumbra
