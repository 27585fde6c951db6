/*
 * Adds a key binding to the running sway after making sure that nothing stands in its way.
 * ensure() first does what needs no IPC, naming the keys and building the command, then asks for
 * the binding mode and the loaded configuration, and sends the command last. Each early return
 * carries the outcome that stopped it, and nothing has been changed in sway by then.
 */
#include "platform/sway/SwayResetBinding.h"

#include "platform/sway/SwayBindingText.h"
#include "platform/sway/SwayCommand.h"
#include "platform/sway/SwayConfigBindings.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>

namespace lumbra {

QString SwayResetBinding::bindCommand(const QString& keys, const QString& program,
                                      const QStringList& arguments)
{
    // The command passes sway's parser twice (the binding, then its exec) and then sh: each word
    // is quoted for sh inside one double-quoted word for sway, so only characters that need no
    // escape at either level may be in it.
    static const QRegularExpression unsafe(QStringLiteral("[\"'\\\\$`\\x00-\\x1f\\x7f]"));
    QStringList words{program};
    words.append(arguments);
    QStringList quoted;
    for (const QString& word : words) {
        // One unusable word gives up the whole command, as leaving it out would run something
        // else.
        if (word.isEmpty() || unsafe.match(word).hasMatch())
            return {};
        quoted.append(u'\'' + word + u'\'');
    }
    // For the program /opt/a b and the argument --reset, the exec part is "'/opt/a b' '--reset'",
    // so a space stays inside its word.
    return QStringLiteral("bindsym %1 exec \"%2\"").arg(keys, quoted.join(u' '));
}

SwayResetBinding::Result SwayResetBinding::ensure(SwayIpc& ipc, QKeyCombination combination,
                                                  const QString& program, const QStringList& arguments)
{
    const QString keys = SwayBindingText::of(combination);
    if (keys.isEmpty())
        return {Outcome::NoName, {}};
    const QString command = bindCommand(keys, program, arguments);
    if (command.isEmpty())
        return {Outcome::UnwritablePath, {}};
    const ::lumbra::Result<QJsonDocument> state = ipc.ask(SwayMessage::GetBindingState);
    if (!state)
        return {Outcome::Refused, state.reason()};
    const QString mode = state.value().object().value(QStringLiteral("name")).toString();
    if (mode != u"default")
        return {Outcome::OtherMode, mode.left(64)};
    const ::lumbra::Result<QJsonDocument> config = ipc.ask(SwayMessage::GetConfig);
    if (!config)
        return {Outcome::Refused, config.reason()};
    // Asked only for the path of the loaded configuration, whose folder is where the search for
    // included files starts.
    const ::lumbra::Result<QJsonDocument> version = ipc.ask(SwayMessage::GetVersion);
    const QString configFile =
        version ? version.value().object().value(QStringLiteral("loaded_config_file_name")).toString()
                : QString();
    // This has to come before the bindsym, which would replace a binding that the keys already
    // have.
    const std::optional<QString> held = SwayConfigBindings::commandOf(
        config.value().object().value(QStringLiteral("config")).toString(), keys,
        SwayConfigBindings::filesFrom(QFileInfo(configFile).absolutePath(), QDir::homePath()));
    if (held)
        return {Outcome::Taken, held->left(200)};
    const ::lumbra::Result<Done> bound = SwayCommand::run(ipc, command);
    if (!bound)
        return {Outcome::Refused, bound.reason()};
    return {Outcome::Added, {}};
}

} // namespace lumbra
