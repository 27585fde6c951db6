#pragma once

#include "platform/DisplayQueryService.h"

#include <optional>
#include <vector>

namespace lumbra::test {

/// What another Lumbra process sees: the online displays as a process of its own lists them.
/// Nothing (and a test failure) when that process fails.
std::optional<std::vector<OnlineDisplay>> listedByAnotherProcess();

} // namespace lumbra::test
