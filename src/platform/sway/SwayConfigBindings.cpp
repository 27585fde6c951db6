/*
 * Finds the command bound to one key combination by walking the configuration text line by line.
 * commandOf() sets up one Reading and hands it to read(), which calls itself for an include it
 * follows, so variables, the result and the count of includes left are shared by the whole walk.
 * Order matters: a variable counts only from its set line on. filesFrom() makes a reader that
 * takes included text from the disk; the walk itself touches no files.
 */
#include "platform/sway/SwayConfigBindings.h"

#include "platform/sway/SwayBindingText.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace lumbra {

namespace {

// Deeper or more includes than a person writes: a loop, or not a configuration. The count bounds
// the whole reading, so that a file including itself several times costs no more than that.
constexpr int deepestInclude = 8;
constexpr int mostIncludes = 64;
constexpr qint64 largestFile = 1 << 20;
// Longer than any line or variable a person writes; beyond them a text is not read further, so that
// variables made of variables cannot grow without end.
constexpr qsizetype longestLine = 4096;
constexpr qsizetype longestValue = 1024;
constexpr std::size_t mostVariables = 256;

// The state of one commandOf() call. Its two references are to that call's arguments, so a Reading
// must not outlive them.
struct Reading {
    const QString& combination;
    const SwayConfigBindings::IncludeReader& include;
    std::map<QString, QString> variables;
    std::optional<QString> found;
    int includesLeft = mostIncludes;
};

// The words of a line, quotes kept together as sway splits them.
QStringList wordsOf(const QString& line)
{
    // Quote marks stay in the word, and the other kind of quote inside a pair is plain text: exec
    // "it's on" gives two words, exec and "it's on".
    QStringList words;
    QString word;
    QChar quote;
    for (const QChar c : line) {
        if (!quote.isNull()) {
            word += c;
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            word += c;
        } else if (c.isSpace()) {
            if (!word.isEmpty())
                words.append(std::exchange(word, {}));
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// Walking the map backwards is enough for this, because a name sorts before any longer name that
// begins with it.
QString expanded(QString text, const std::map<QString, QString>& variables)
{
    // The longest name first, as sway does, so that $mod does not eat $modifier.
    for (auto it = variables.rbegin(); it != variables.rend() && text.size() <= 4 * longestLine; ++it)
        text.replace(it->first, it->second);
    return text;
}

// \a words after bindsym or bindcode: the options, then the combination, then the command.
void noteBinding(Reading& reading, const QStringList& words, qsizetype from)
{
    // For bindsym --locked Mod4+Escape exec lock, from is 1, the option is stepped over, i ends at
    // 2 and the words from 3 on are the command.
    qsizetype i = from;
    while (i < words.size() && words[i].startsWith(QLatin1String("--")))
        ++i;
    if (i + 1 >= words.size() || reading.found)
        return;
    if (SwayBindingText::same(expanded(words[i], reading.variables), reading.combination))
        reading.found = expanded(words.mid(i + 1).join(u' '), reading.variables);
}

void read(Reading& reading, const QString& text, int depth)
{
    if (depth > deepestInclude)
        return;
    // Brace blocks: a bindsym block lists bindings, a mode block those of another mode.
    enum class Block { Bindings, Other };
    // A stack, the innermost block last. It starts empty for each text, which suits an included
    // file because an include is followed only outside all blocks.
    std::vector<Block> blocks;
    QString pending;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.endsWith(u'\\')) {
            pending += line.chopped(1) + u' ';
            continue;
        }
        line = (std::exchange(pending, {}) + line).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.size() > longestLine)
            continue;
        QStringList words = wordsOf(line);
        if (words.isEmpty())
            continue;
        if (words.constFirst() == u"}") {
            if (!blocks.empty())
                blocks.pop_back();
            continue;
        }
        const bool opens = words.constLast() == u"{";
        if (opens)
            words.removeLast();
        // One mode block anywhere around the line rules it out: in a bindsym block inside mode
        // "resize" the stack is Other, Bindings, and the lines are passed over.
        const bool inDefaultMode =
            std::all_of(blocks.begin(), blocks.end(), [](Block b) { return b == Block::Bindings; });
        const QString& first = words.constFirst();
        // The lines of a bindsym block carry no keyword of their own, so the combination is looked
        // for from word 0 instead of 1.
        if (!blocks.empty() && blocks.back() == Block::Bindings) {
            if (inDefaultMode)
                noteBinding(reading, words, 0);
        } else if (first == u"bindsym" || first == u"bindcode") {
            if (opens) {
                blocks.push_back(Block::Bindings);
                continue;
            }
            if (inDefaultMode)
                noteBinding(reading, words, 1);
        } else if (first == u"set" && words.size() >= 3 && blocks.empty() && words[1].startsWith(u'$')) {
            // Expanded now, not at use: after set $mod Mod4, the line set $key $mod+Escape stores
            // Mod4+Escape, and a later change of $mod leaves that alone. A full table still takes
            // a new value for a name it already has.
            QString value = expanded(words.mid(2).join(u' '), reading.variables);
            if (value.size() <= longestValue &&
                (reading.variables.size() < mostVariables || reading.variables.count(words[1]) > 0))
                reading.variables[words[1]] = std::move(value);
        } else if (first == u"include" && words.size() >= 2 && blocks.empty()) {
            QString path = expanded(words.mid(1).join(u' '), reading.variables);
            if ((path.startsWith(u'"') && path.endsWith(u'"')) ||
                (path.startsWith(u'\'') && path.endsWith(u'\'')))
                path = path.mid(1, path.size() - 2);
            // Counted down before the recursion, so that nested includes draw on the same 64.
            if (reading.includesLeft > 0) {
                --reading.includesLeft;
                if (const std::optional<QString> included = reading.include(path))
                    read(reading, *included, depth + 1);
            }
        }
        // Blocks of other kinds go on the stack too, so that their closing brace takes off their
        // own entry and not an outer one.
        if (opens && (blocks.empty() || blocks.back() != Block::Bindings))
            blocks.push_back(Block::Other);
    }
}

} // namespace

std::optional<QString> SwayConfigBindings::commandOf(const QString& config, const QString& combination,
                                                     const IncludeReader& include)
{
    Reading reading{combination, include, {}, std::nullopt, mostIncludes};
    read(reading, config, 0);
    return reading.found;
}

SwayConfigBindings::IncludeReader SwayConfigBindings::filesFrom(const QString& configFolder,
                                                                const QString& home)
{
    return [configFolder, home](const QString& written) -> std::optional<QString> {
        QString path = written;
        if (path == u"~" || path.startsWith(QLatin1String("~/")))
            path = home + path.mid(1);
        const QFileInfo where(QDir(configFolder), path);
        const QString name = where.fileName();
        QStringList files;
        if (name.contains(u'*') || name.contains(u'?') || name.contains(u'[')) {
            const QDir folder = where.absoluteDir();
            for (const QString& match : folder.entryList({name}, QDir::Files | QDir::Readable, QDir::Name))
                files.append(folder.filePath(match));
        } else {
            files.append(where.absoluteFilePath());
        }
        QString text;
        for (const QString& file : files) {
            // A file that cannot be opened adds nothing, and the others are still read. The
            // newline keeps the last line of one file apart from the first of the next.
            QFile opened(file);
            if (opened.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(opened.read(largestFile)) + u'\n';
        }
        return files.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
}

} // namespace lumbra
