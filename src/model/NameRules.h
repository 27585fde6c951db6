#pragma once

#include <optional>

#include <QCoreApplication>
#include <QString>

namespace lumbra {

/// What a display's name may hold. A name is kept exactly as it was given, so one that no file or
/// display server could be given unchanged is refused where it comes in: text that is not valid
/// Unicode, which JSON's \u escapes and odd input can carry as half of a UTF-16 surrogate pair
/// (it would be written as "?").
class NameRules final {
    Q_DECLARE_TR_FUNCTIONS(NameRules)

public:
    NameRules() = delete;

    /// Why \a name cannot be a display's name, as a sentence; nothing when it can.
    static std::optional<QString> problem(const QString& name);
};

} // namespace lumbra
