#pragma once

#include <QString>

namespace lumbra::test {

/// Puts every NAME=VALUE line of the env file in the session folder that \a dirVariable names into
/// this process's environment. Returns an empty text on success, otherwise why the session cannot
/// be used.
QString useSessionEnvFile(const char* dirVariable);

} // namespace lumbra::test
