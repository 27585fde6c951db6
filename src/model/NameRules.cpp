#include "model/NameRules.h"

namespace lumbra {

std::optional<QString> NameRules::problem(const QString& name)
{
    // Counted in characters as the user sees them: a whole pair is one.
    qsizetype character = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        ++character;
        const QChar unit = name.at(i);
        if (unit.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (unit.isSurrogate())
            return tr("The name is not valid Unicode: character %1 is half of a surrogate pair (U+%2) "
                      "without its other half.")
                .arg(character)
                .arg(QString::number(unit.unicode(), 16).toUpper());
    }
    return std::nullopt;
}

} // namespace lumbra
