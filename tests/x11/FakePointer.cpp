/*
 * Hands the arguments to xdotool unchanged and waits at most five seconds.
 */
#include "FakePointer.h"

#include <QProcess>

namespace lumbra::test {

void fakePointer(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished(5000);
}

} // namespace lumbra::test
