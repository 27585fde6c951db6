// The bytes as the settings file: read as the program does at start, then one assignment, which
// writes the whole document back.
#include "model/SettingsKeys.h"
#include "model/SettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

namespace {

std::unique_ptr<QTemporaryDir> folder;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// A folder of our own in memory when there is /dev/shm, so the many writes stay off the disk.
QString folderTemplate()
{
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    return base + QStringLiteral("/lumbra-fuzz-settings-XXXXXX");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every unreadable input warns; millions of lines would drown libFuzzer's own report.
    qInstallMessageHandler(quiet);
    folder = std::make_unique<QTemporaryDir>(folderTemplate());
    if (!folder->isValid())
        qFatal("cannot make a temporary folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = folder->filePath(QStringLiteral("settings.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

    using namespace lumbra;
    {
        SettingsStore store(path);
        (void)store.data(SettingsKeys::savedDisplays);
        (void)store.data(
            SettingsKeys::previewFrame(QUuid(0x12345678, 0x9abc, 0xdef0, 1, 2, 3, 4, 5, 6, 7, 8)));
        (void)store.text(SettingsKeys::tileLayout);
        (void)store.boolean(SettingsKeys::tileKeepsSize);
        (void)store.boolean(SettingsKeys::showBorders);
        const bool linked = store.boolean(SettingsKeys::linkSizes).value_or(false);
        store.setBool(SettingsKeys::linkSizes, !linked);
    }

    // An unreadable file is renamed aside on the first write; drop those copies so the folder
    // does not fill up and each run starts from one file.
    QDir dir(folder->path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
    return 0;
}
