/*
 * Builds, stores and reads back the settings JSON that tests start the program with. The display
 * list is a JSON array held as base64 text inside the outer JSON object, so names() has to undo
 * two layers. It reads whatever is at the path at that moment, including what a program saved
 * since write().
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
    // With no displays this is "[]", stored as "W10=", which names() reads as an empty vector, not
    // as nullopt.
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
    // Opening a file creates no folders; mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

std::optional<std::vector<QString>> SavedDisplaysFile::names(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Malformed JSON or a missing key ends up as empty text here, which fails the array check
    // below.
    const QJsonValue list = QJsonDocument::fromJson(file.readAll()).object().value(u"savedDisplays.v1");
    const auto decoded = QByteArray::fromBase64Encoding(
        list.toObject().value(u"base64").toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QJsonDocument records = QJsonDocument::fromJson(decoded.decoded);
    if (!decoded || !records.isArray())
        return std::nullopt;
    std::vector<QString> names;
    // A record without a name still adds an empty string, so positions match the records.
    for (const QJsonValue& record : records.array())
        names.push_back(record.toObject().value(u"name").toString());
    return names;
}

} // namespace lumbra::test
