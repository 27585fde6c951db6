#pragma once

#include <QStringList>

namespace lumbra::test {

/// Moves or presses the pointer through XTest, as a user's mouse would: runs xdotool with
/// \a arguments ("mousemove X Y", "mousedown 1", ...) and waits for it.
void fakePointer(const QStringList& arguments);

} // namespace lumbra::test
