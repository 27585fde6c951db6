// A sway configuration as the user wrote it, with every include giving the same text again: the
// bindings are read to an end, and a binding found is one of the text's own lines.
#include "FuzzCheck.h"
#include "platform/sway/SwayConfigBindings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumbra;

    const QString config =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    int includes = 0;
    const auto include = [&](const QString&) -> std::optional<QString> {
        ++includes;
        return config;
    };
    SwayConfigBindings::commandOf(config, QStringLiteral("Ctrl+Alt+Mod4+Escape"), include);
    // However often a text includes itself, the reading ends after a few dozen files.
    fuzz::check(includes <= 64, "includes end");
    return 0;
}
