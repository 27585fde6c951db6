/*
 * Loads the list of displays out of the settings store and puts it back, borrowing the store by
 * reference. read() decodes the stored bytes into records, has the store copy the value aside when
 * a record cannot be read, gives repeated ids a new one and gathers the notices for the user.
 * write() encodes the whole list and hands it to the store. The two share m_keptAside: while it is
 * false, write() first checks for itself that the stored list can be replaced, so it does not
 * depend on read() having run.
 */
#include "model/SavedDisplays.h"

#include "model/DisplayConfigCodec.h"
#include "model/SettingsKeys.h"

#include <set>
#include <utility>

#include <QCoreApplication>
#include <QUuid>

namespace lumbra {

// The texts were first written for the manager, and the catalogues know them by its name.

SavedDisplays::SavedDisplays(SettingsStore& store, QString key) : m_store(store), m_key(std::move(key)) {}

SavedDisplays::Read SavedDisplays::read()
{
    Read result;
    const QString settingsPath = m_store.filePath();
    if (m_store.wasUnreadable()) {
        result.notices.append(
            QCoreApplication::translate(
                "lumbra::DisplayManager",
                "Lumbra could not read its settings file “%1” (%2) and started with default settings. The "
                "file is kept under a new name beside it before anything is saved.")
                .arg(settingsPath, m_store.unreadableReason()));
    }
    // Also the way out after an unreadable file, because the store then starts without values.
    if (!m_store.contains(m_key))
        return result;
    const std::optional<QByteArray> document = m_store.data(m_key);
    // A value that holds no bytes, a plain string for one, ends up the same as a list that cannot
    // be decoded: records is empty.
    std::optional<DisplayConfigCodec::Records> records =
        document ? DisplayConfigCodec::decodeRecords(*document) : std::nullopt;

    if (!records || records->unreadableCount > 0) {
        // Copied out now, so the user learns where, and a later write may replace the list.
        const QString kept = m_store.keepAside(m_key);
        // A failed copy leaves this false, so write() tries the copy again before it replaces
        // anything.
        m_keptAside = !kept.isEmpty();
        if (kept.isEmpty())
            result.notices.append(
                QCoreApplication::translate("lumbra::DisplayManager",
                                            "Lumbra could not read some of its saved displays, "
                                            "nor keep a copy "
                                            "of them. They stay in “%1” until a copy can be kept.")
                    .arg(settingsPath));
        else if (!records)
            result.notices.append(QCoreApplication::translate(
                                      "lumbra::DisplayManager",
                                      "Lumbra could not read its saved displays. They are kept in “%1”.")
                                      .arg(kept));
        else
            result.notices.append(
                QCoreApplication::translate("lumbra::DisplayManager",
                                            "Saved displays that could not be read: %1. The "
                                            "saved list is kept "
                                            "in “%2”.")
                    .arg(records->unreadableCount)
                    .arg(kept));
    }
    if (!records)
        return result;

    // Two records with one id would share a preview and go together on removal.
    std::set<QUuid> seen;
    // The first record with an id keeps it. Ids A, B, A become A, B and a new one, changed in
    // place.
    for (DisplayConfig& config : records->configs) {
        if (seen.insert(config.id).second)
            continue;
        config.id = QUuid::createUuid();
        seen.insert(config.id);
        result.notices.append(
            QCoreApplication::translate(
                "lumbra::DisplayManager",
                "The saved display “%1” had the same ID as another and was given a new one.")
                .arg(config.name));
    }
    // Ids of unreadable records are not known here, so their frames would look unlisted and be
    // deleted; only a fully read list can tell.
    if (records->unreadableCount == 0)
        forgetFramesOfUnlisted(records->configs);
    result.configs = std::move(records->configs);
    return result;
}

void SavedDisplays::forgetFramesOfUnlisted(const std::vector<DisplayConfig>& configs)
{
    // Left by removals in earlier versions, which kept them for ever.
    std::set<QString> listedKeys;
    // The keys are built by the function that defines their form, since the comparison below is of
    // exact strings, upper case included.
    for (const DisplayConfig& config : configs)
        listedKeys.insert(SettingsKeys::previewFrame(config.id));
    QStringList unlisted;
    for (const QString& key : m_store.keys()) {
        if (key.startsWith(QLatin1String("previewFrame.")) && !listedKeys.contains(key))
            unlisted.append(key);
    }
    if (!unlisted.isEmpty())
        m_store.remove(unlisted);
}

// Success means the store has taken the list. Whether it reached the file is told by
// writeProblem(), as the result of setData() is not passed on.
Result<Done> SavedDisplays::write(const std::vector<DisplayConfig>& configs)
{
    const std::optional<QByteArray> document = DisplayConfigCodec::encodeList(configs);
    if (!document)
        return Result<Done>::done({});

    if (!m_keptAside && m_store.contains(m_key)) {
        const std::optional<QByteArray> previous = m_store.data(m_key);
        const bool readable = previous && DisplayConfigCodec::decodeList(*previous);
        // Without a safe copy of the unreadable list, keep it rather than replace it.
        if (!readable && m_store.keepAside(m_key).isEmpty())
            return Result<Done>::failed(
                QCoreApplication::translate("lumbra::DisplayManager",
                                            "Lumbra cannot save its displays to “%1”: a copy of the saved "
                                            "displays it could "
                                            "not read cannot be kept beside it.")
                    .arg(m_store.filePath()));
    }
    // Set before storing, because setData() changes the value in memory even when the file cannot
    // be written: from here on the stored list is this run's own.
    m_keptAside = true;
    m_store.setData(m_key, *document);
    return Result<Done>::done({});
}

std::optional<QString> SavedDisplays::writeProblem() const
{
    // Follows the latest attempt to write: the store clears the error when a write succeeds.
    const std::optional<QString>& error = m_store.writeError();
    if (!error)
        return std::nullopt;
    return QCoreApplication::translate(
               "lumbra::DisplayManager",
               "Lumbra cannot save its settings to “%1”: %2. Changes are kept while it "
               "runs and "
               "saved with the next change.")
        .arg(m_store.filePath(), *error);
}

} // namespace lumbra
