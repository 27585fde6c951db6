#pragma once

#include <functional>
#include <optional>

#include <QString>

namespace lumbra {

/// The key bindings of sway's default mode that a configuration text makes, as sway reads them:
/// `set $name value` variables, `bindsym`/`bindcode` with their options, `bindsym { ... }` blocks
/// and `include` of further files; bindings inside `mode` blocks belong to other modes.
class SwayConfigBindings final {
public:
    /// Gives the text of an included file, by its path as the configuration writes it (after
    /// variables and ~); nothing when there is none.
    using IncludeReader = std::function<std::optional<QString>(const QString& path)>;

    SwayConfigBindings() = delete;

    /// The command that \a config (with what \a include gives) binds to \a combination in the
    /// default mode; nothing when it binds none there.
    static std::optional<QString> commandOf(const QString& config, const QString& combination,
                                            const IncludeReader& include);
    /// Reads included files from the disk: \a path relative to \a configFolder, ~ as \a home, and
    /// a pattern (* ? [...]) in its last part for every file that matches.
    static IncludeReader filesFrom(const QString& configFolder, const QString& home);
};

} // namespace lumbra
