#pragma once

#include <QValidator>

namespace lumbra {

/// Keeps control characters out of a name field, typed or pasted: a NUL or a line break in a
/// display's name would cut it wherever it is shown. Everything else stays exactly as entered.
class NameValidator final : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override;
};

} // namespace lumbra
