#pragma once

#include <QString>
#include <QStringList>

// GLib's own declarations, so that this header needs none of its headers.
typedef struct _GSettingsBackend GSettingsBackend;
typedef struct _GSettingsSchemaSource GSettingsSchemaSource;

namespace lumbra {

/// A keyboard shortcut of the program's own among GNOME's custom shortcuts, which the desktop's
/// settings daemon runs from whichever app has the focus. It is kept at a settings path of its
/// own and listed with the user's shortcuts; those are read, never changed.
class MediaKeysShortcut final {
public:
    /// The shortcut the program wants.
    struct Wanted {
        QString id;      ///< the last element of its settings path, [a-z0-9-] only
        QString name;    ///< shown in GNOME's keyboard settings
        QString command; ///< a command line, read by GLib's shell rules; see commandLine()
        QString binding; ///< a GTK accelerator such as "<Control><Alt><Super>Escape"
    };

    enum class Outcome {
        Added,     ///< it was not there and now is
        Updated,   ///< it was there with another name or command, or without a binding; now set
        Unchanged, ///< it was there as wanted
        Taken,     ///< another shortcut holds the combination; nothing was written
        NoSchema,  ///< GNOME's keyboard shortcut settings are not installed; nothing was written
        NotSaved,  ///< the settings refused the change
    };

    struct Result {
        Outcome outcome = Outcome::NoSchema;
        /// For Taken: the name of the shortcut that holds the combination, or its key.
        QString holder;
        friend bool operator==(const Result&, const Result&) = default;
    };

    /// Through the desktop's schemas and settings store.
    MediaKeysShortcut();
    /// Through \a schemas and the store \a backend (each null: the desktop's). Holds references
    /// of its own.
    MediaKeysShortcut(GSettingsSchemaSource* schemas, GSettingsBackend* backend);
    ~MediaKeysShortcut();

    MediaKeysShortcut(const MediaKeysShortcut&) = delete;
    MediaKeysShortcut& operator=(const MediaKeysShortcut&) = delete;

    /// Makes sure \a wanted is listed with its name and command, and bound to its combination,
    /// unless a shortcut of the user's or of the desktop's holds that; once listed, its binding is
    /// the user's to change. Waits until the change is written.
    Result ensure(const Wanted& wanted);

    /// The settings path of the shortcut \a id.
    static QString path(const QString& id);
    /// \a program and \a arguments as one command line, each quoted only when it needs to be.
    static QString commandLine(const QString& program, const QStringList& arguments);

private:
    GSettingsSchemaSource* m_schemas = nullptr;
    GSettingsBackend* m_backend = nullptr;
};

} // namespace lumbra
