#pragma once

#include "model/Result.h"

#include <QCoreApplication>
#include <QString>

namespace lumbra {

/// The desktop's start-at-login entry for this program: a desktop file in the user's XDG
/// autostart folder that starts it with --hidden. Its state is what is on disk, read each time:
/// the user may have removed the file, or another instance written it.
class AutostartEntry final {
    Q_DECLARE_TR_FUNCTIONS(AutostartEntry)

public:
    /// The file's name, the program's application id.
    static constexpr const char* fileName = "io.github.lumbra.Lumbra.desktop";

    /// The entry in \a configHome/autostart; an empty \a configHome means $XDG_CONFIG_HOME, or
    /// ~/.config where that is not set or not absolute.
    explicit AutostartEntry(QString configHome = QString());

    QString path() const { return m_path; }
    /// Whether the entry is there now.
    bool exists() const;
    /// Writes the entry (whole or not at all) so that it starts \a program, making the folder.
    Result<Done> write(const QString& program) const;
    /// Removes the entry; done also when it was not there.
    Result<Done> remove() const;

    /// \a program as one argument of a desktop entry's Exec value, quoted where it must be.
    static QString execArgument(const QString& program);

private:
    QString m_path;
};

} // namespace lumbra
