/*
 * Checks how the reset combination is bound in sway without taking a binding away from the user.
 * SwayConfigBindings::commandOf searches configuration text, following includes through a reader
 * function, and gives the command bound to the combination or nullopt. SwayResetBinding quotes the
 * program into a bindsym command and, run against a fake IPC here, sends one only if sway's mode
 * and configuration allow it. SwayBindingText turns Qt's key combination into sway's spelling.
 */
#include "platform/sway/SwayConfigBindings.h"
#include "platform/sway/SwayBindingText.h"
#include "platform/sway/SwayResetBinding.h"

#include "FakeSwayIpc.h"

#include <map>
#include <string>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

const QString reset = QStringLiteral("Ctrl+Alt+Mod4+Escape");

// An include reader over a map instead of the disk. The map is captured by value, so the reader
// stays usable after the argument is gone. Paths are looked up just as the configuration writes
// them, which is why one key below still begins with ~.
SwayConfigBindings::IncludeReader files(std::map<QString, QString> texts)
{
    return [texts](const QString& path) -> std::optional<QString> {
        const auto it = texts.find(path);
        return it == texts.end() ? std::nullopt : std::optional<QString>(it->second);
    };
}

// Modifiers match whatever their order, case or alias: super+mod1+control is Mod4, Alt and Ctrl.
// One more, such as Shift, makes another combination. Bindings inside a mode block do not count,
// even within a nested bindsym block, and the end of that block has to be found for a later
// binding to count again.
TEST(SwayConfigBindings, FindsTheUsersBindingOfTheCombinationInTheDefaultModeOnly)
{
    // Each line doubles $a, so 30 of them would make 2^30 = 1,073,741,824 characters; the expected
    // value holds 1024 = 2^10. The string has to outlive the table, which keeps only its c_str().
    std::string doubling = "set $a x\n";
    for (int i = 0; i < 30; ++i)
        doubling += "set $a $a$a\n";
    doubling += "bindsym Ctrl+Alt+Mod4+Escape exec $a\n";
    const struct {
        const char* what;
        const char* config;
        std::optional<QString> command;
    } cases[] = {
        {"none", "bindsym Mod4+Return exec foot\n", std::nullopt},
        {"the same keys", "bindsym Ctrl+Alt+Mod4+Escape exec swaylock\n", QStringLiteral("exec swaylock")},
        {"another order, case and names", "bindsym super+mod1+control+escape kill\n", QStringLiteral("kill")},
        {"with options", "bindsym --locked --to-code Mod4+Ctrl+Alt+Escape exec x\n",
         QStringLiteral("exec x")},
        {"through a variable", "set $mod Mod4\nbindsym $mod+Ctrl+Alt+Escape exec y\n",
         QStringLiteral("exec y")},
        {"a key code", "bindcode Ctrl+Alt+Mod4+9 exec z\n", QStringLiteral("exec z")},
        {"in a bindsym block", "bindsym {\n  Mod4+d exec menu\n  Ctrl+Alt+Mod4+Escape exit\n}\n",
         QStringLiteral("exit")},
        {"shift makes other keys", "bindsym Ctrl+Alt+Shift+Mod4+Escape exec w\n", std::nullopt},
        {"in another mode", "mode \"resize\" {\n  bindsym Ctrl+Alt+Mod4+Escape mode default\n}\n",
         std::nullopt},
        {"a block in another mode",
         "mode \"x\" {\n  bindsym {\n    Ctrl+Alt+Mod4+Escape mode default\n  }\n}\nbindsym Mod4+q kill\n",
         std::nullopt},
        {"after another mode's block",
         "mode \"x\" {\n  bindsym Mod4+q kill\n}\nbindsym Ctrl+Alt+Mod4+Escape exit\n",
         QStringLiteral("exit")},
        {"commented out", "# bindsym Ctrl+Alt+Mod4+Escape exit\n", std::nullopt},
        {"over two lines", "bindsym Ctrl+Alt+Mod4+Escape \\\n  exec v\n", QStringLiteral("exec v")},
        {"in an included file", "include ~/.config/sway/keys\n", QStringLiteral("exec from-include")},
        {"an include that includes itself", "include loop\n", std::nullopt},
        {"a file that includes itself many times", "include many\n", std::nullopt},
        // Doubled thirty times it would be a billion characters; it stops growing at a length no one writes.
        {"a variable made of itself over and over", doubling.c_str(),
         QStringLiteral("exec ") + QString(1024, u'x')},
    };
    // This reader does nothing to stop a cycle, so commandOf has to. Ten self-includes are harder
    // than one: with a limit on depth alone, n levels would mean 10^n reads.
    const auto include = files({{QStringLiteral("~/.config/sway/keys"),
                                 QStringLiteral("bindsym Ctrl+Alt+Mod4+Escape exec from-include\n")},
                                {QStringLiteral("loop"), QStringLiteral("include loop\n")},
                                {QStringLiteral("many"), QStringLiteral("include many\n").repeated(10)}});
    for (const auto& c : cases)
        EXPECT_EQ(SwayConfigBindings::commandOf(QString::fromUtf8(c.config), reset, include), c.command)
            << c.what;
}

// The first argument of filesFrom is the folder that relative paths start from, the second is what
// ~ stands for. A pattern that matches no file just adds no bindings.
TEST(SwayConfigBindings, ReadsIncludedFilesRelativeToTheConfigurationAndByPattern)
{
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("sway/config.d")));
    QFile keys(home.filePath(QStringLiteral("sway/config.d/50-keys.conf")));
    ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
    keys.write("bindsym Ctrl+Alt+Mod4+Escape exec found\n");
    keys.close();
    const auto include = SwayConfigBindings::filesFrom(home.filePath(QStringLiteral("sway")), home.path());
    EXPECT_EQ(SwayConfigBindings::commandOf(QStringLiteral("include config.d/*.conf"), reset, include),
              QStringLiteral("exec found"));
    EXPECT_EQ(
        SwayConfigBindings::commandOf(QStringLiteral("include ~/sway/config.d/50-keys.conf"), reset, include),
        QStringLiteral("exec found"));
    EXPECT_EQ(SwayConfigBindings::commandOf(QStringLiteral("include config.d/*.none"), reset, include),
              std::nullopt);
}

// The command is read twice: sway takes the double-quoted part as one word, then the shell splits
// it by the single quotes. Spaces in the path therefore need no escape.
TEST(SwayResetBinding, QuotesTheProgramForShellInsideOneWordOfSwaysAndRefusesWhatCannotBeQuoted)
{
    const QStringList args{QStringLiteral("--reset-previews")};
    EXPECT_EQ(SwayResetBinding::bindCommand(reset, QStringLiteral("/usr/bin/lumbra"), args),
              QStringLiteral("bindsym Ctrl+Alt+Mod4+Escape exec \"'/usr/bin/lumbra' '--reset-previews'\""));
    EXPECT_EQ(SwayResetBinding::bindCommand(reset, QStringLiteral("/home/a b/My Apps/lumbra"), args),
              QStringLiteral(
                  "bindsym Ctrl+Alt+Mod4+Escape exec \"'/home/a b/My Apps/lumbra' '--reset-previews'\""));
    // A single quote would end the shell's word and a double quote sway's, $ would name a
    // variable, and a line break would start a second sway command. Such paths give an empty
    // string instead of an escaped command.
    for (const char* path : {"/tmp/it's/lumbra", "/tmp/\"q\"/lumbra", "/tmp/$HOME/lumbra", "/tmp/`x`/lumbra",
                             "/tmp/a\\b/lumbra", "/tmp/a\nexit/lumbra", ""})
        EXPECT_EQ(SwayResetBinding::bindCommand(reset, QString::fromUtf8(path), args), QString()) << path;
}

TEST(SwayResetBinding, BindsOnlyWhereTheUserHasNoBindingAndSwayIsInItsDefaultMode)
{
    const QKeyCombination combination(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier,
                                      Qt::Key_Escape);
    const struct {
        const char* what;
        const char* mode;
        const char* config;
        SwayResetBinding::Outcome outcome;
        // Whether any command reached sway. The last row's configuration is empty, so only the
        // mode can hold the binding back.
        bool bound;
    } cases[] = {
        {"free", "default", "bindsym Mod4+Return exec foot", SwayResetBinding::Outcome::Added, true},
        {"the user's", "default", "bindsym Mod4+Ctrl+Alt+Escape exec swaylock",
         SwayResetBinding::Outcome::Taken, false},
        {"in another mode now", "resize", "", SwayResetBinding::Outcome::OtherMode, false},
    };
    for (const auto& c : cases) {
        // A new fake for each row, because commands has to start empty for the check below.
        FakeSwayIpc ipc;
        ipc.replies[SwayMessage::GetBindingState] = QStringLiteral(R"({"name": "%1"})").arg(c.mode).toUtf8();
        ipc.replies[SwayMessage::GetConfig] =
            QJsonDocument(QJsonObject{{QStringLiteral("config"), QString::fromUtf8(c.config)}}).toJson();
        ipc.replies[SwayMessage::GetVersion] = R"({"major": 1, "minor": 10})";
        const SwayResetBinding::Result result = SwayResetBinding::ensure(
            ipc, combination, QStringLiteral("/usr/bin/lumbra"), {QStringLiteral("--reset-previews")});
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_EQ(!ipc.commands.empty(), c.bound) << c.what;
    }
}

TEST(SwayBindingText, WritesTheResetCombinationAsSwayDoes)
{
    EXPECT_EQ(SwayBindingText::of(
                  QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, Qt::Key_Escape)),
              reset);
    EXPECT_EQ(SwayBindingText::of(QKeyCombination(Qt::ControlModifier, Qt::Key_F1)), QString());
}

} // namespace
} // namespace lumbra
