#pragma once

#include <cstdio>
#include <cstdlib>

namespace lumbra::fuzz {

/// Stops the run as a crash when \a holds is false, so libFuzzer keeps the input that broke
/// the property named by \a what.
inline void check(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace lumbra::fuzz
