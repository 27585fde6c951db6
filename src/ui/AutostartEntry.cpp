/*
 * Resolves the path of the start-at-login file once, in the constructor, and then tests, writes or
 * removes that file on disk. The path starts from a config folder that falls back from the
 * argument to the environment to the home folder. Writing runs the program path through two layers
 * of escaping before it goes into the Exec line.
 */
#include "ui/AutostartEntry.h"

#include "model/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumbra {

namespace {

// A relative path passed in goes straight to ~/.config too; the environment is consulted only when
// the argument is empty.
QString configFolder(QString configHome)
{
    if (configHome.isEmpty())
        configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // XDG folders must be absolute: a relative XDG_CONFIG_HOME counts as unset.
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome;
}

} // namespace

AutostartEntry::AutostartEntry(QString configHome)
    : m_path(configFolder(std::move(configHome)) + QStringLiteral("/autostart/") + QLatin1String(fileName))
{}

bool AutostartEntry::exists() const
{
    return QFileInfo(m_path).isFile();
}

QString AutostartEntry::execArgument(const QString& program)
{
    // Within double quotes the desktop entry format escapes these four with a backslash; the
    // string value then escapes every backslash once more, and a field code's percent sign.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = program.isEmpty();
    // One reserved character is enough to quote the whole argument, and so is an empty program,
    // which becomes "" rather than vanishing.
    for (const QChar c : program)
        quote = quote || reserved.contains(c);
    QString argument;
    if (quote) {
        argument += u'"';
        for (const QChar c : program) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                argument += u'\\';
            argument += c;
        }
        argument += u'"';
    } else {
        argument = program;
    }
    // Backslashes come first, or the one added for a newline would be doubled as well. For example
    // /my app$1/5% is quoted as "/my app\$1/5%" and ends as "/my app\\$1/5%%".
    argument.replace(u'\\', QStringLiteral("\\\\"));
    argument.replace(u'\n', QStringLiteral("\\n"));
    argument.replace(u'%', QStringLiteral("%%"));
    return argument;
}

Result<Done> AutostartEntry::write(const QString& program) const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return Result<Done>::failed(tr("The folder %1 could not be made.").arg(folder));
    // Both values go in through one arg call, so a percent sign and digit within the program's
    // path are not taken for a placeholder.
    const QString contents = QStringLiteral("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=Lumbra\n"
                                            "Comment=%1\n"
                                            "Exec=%2 --hidden\n"
                                            "Icon=lumbra\n"
                                            "Terminal=false\n"
                                            "X-GNOME-Autostart-enabled=true\n")
                                 .arg(tr("Virtual displays with live previews"), execArgument(program));
    return FileReplacement::write(m_path, contents.toUtf8());
}

Result<Done> AutostartEntry::remove() const
{
    QFile file(m_path);
    if (!file.exists() || file.remove())
        return Result<Done>::done({});
    return Result<Done>::failed(tr("%1 could not be removed: %2").arg(m_path, file.errorString()));
}

} // namespace lumbra
