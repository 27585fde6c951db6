#pragma once

#include "model/DisplayConfig.h"
#include "model/Result.h"
#include "model/SettingsStore.h"

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace lumbra {

/// The saved form of the display list in the settings file: reading it at start (unreadable
/// records kept aside, duplicate ids renewed, each problem told in words), writing it again
/// without ever replacing a list that could not be read and was not copied, and what keeps the
/// file from being written.
class SavedDisplays final {
public:
    /// What the start found: the records (nothing when none were saved or none could be read),
    /// and what the user should be told of the file.
    struct Read {
        std::optional<std::vector<DisplayConfig>> configs;
        QStringList notices;
    };

    SavedDisplays(SettingsStore& store, QString key);

    const QString& key() const { return m_key; }
    /// The saved records as read; the remembered frames of displays no longer saved are dropped.
    Read read();
    /// Stores \a configs as the whole list. Refused, with words naming the file, while the list
    /// found there could not be read and no copy of it could be kept.
    Result<Done> write(const std::vector<DisplayConfig>& configs);
    /// Why the file cannot be written now, in words; nothing while it can.
    std::optional<QString> writeProblem() const;

private:
    void forgetFramesOfUnlisted(const std::vector<DisplayConfig>& configs);

    SettingsStore& m_store;
    const QString m_key;
    /// The stored list is this run's own or safely copied, so a write may replace it.
    bool m_keptAside = false;
};

} // namespace lumbra
