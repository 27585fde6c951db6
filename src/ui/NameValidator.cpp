#include "ui/NameValidator.h"

#include "model/ShownText.h"

namespace lumbra {

QValidator::State NameValidator::validate(QString& input, int& position) const
{
    const QString kept = ShownText::withoutControlCharacters(input);
    if (kept.size() != input.size()) {
        // The cursor stays after what was typed before it.
        position = static_cast<int>(ShownText::withoutControlCharacters(input.left(position)).size());
        input = kept;
    }
    return Acceptable;
}

} // namespace lumbra
