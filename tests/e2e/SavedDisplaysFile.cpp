/*
 * Builds the JSON settings document for a list of displays in memory with document(), and puts
 * such bytes on disk with write().
 */
#include "SavedDisplaysFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace lumbra::test {

QByteArray SavedDisplaysFile::document(const std::vector<SavedDisplay>& displays)
{
    QJsonArray records;
    int serial = 1;
    // Two displays get the serials 1 and 2, in the order given; the rate is 60 for each, as
    // SavedDisplay has none.
    for (const SavedDisplay& display : displays) {
        records.append(QJsonObject{
            {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("name"), display.name},
            {QStringLiteral("width"), display.width},
            {QStringLiteral("height"), display.height},
            {QStringLiteral("refreshRate"), 60},
            {QStringLiteral("serial"), serial++},
        });
    }
    // The list is JSON within JSON: the compact array is stored as base64 text, not as a nested
    // array.
    const QByteArray list = QJsonDocument(records).toJson(QJsonDocument::Compact);
    const QJsonObject settings{
        {QStringLiteral("savedDisplays.v1"),
         QJsonObject{{QStringLiteral("base64"), QString::fromLatin1(list.toBase64())}}},
        {QStringLiteral("linkSizes"), false},
        {QStringLiteral("tileKeepsSize"), false},
        {QStringLiteral("showBorders"), true},
    };
    return QJsonDocument(settings).toJson();
}

bool SavedDisplaysFile::write(const QString& path, const QByteArray& contents)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    // Truncating leaves no tail of a longer older file; a short write or the -1 of a failed one
    // differs from the size and gives false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

} // namespace lumbra::test
