/*
 * Finds the end of standard input without blocking, and can let the Qt event loop watch for it and
 * quit the application.
 */
#include "StandardInput.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <poll.h>
#include <unistd.h>

namespace lumbra::bench {

bool StandardInput::closed()
{
    // The zero timeout makes poll return at once; read runs only when it will not block, and
    // returns 0 at the end of input.
    pollfd fd = {STDIN_FILENO, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0)
        return false;
    char byte;
    return read(STDIN_FILENO, &byte, 1) <= 0;
}

void StandardInput::quitWhenClosed(QObject* parent)
{
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, parent);
    QObject::connect(input, &QSocketNotifier::activated, [] {
        if (closed())
            QCoreApplication::quit();
    });
}

} // namespace lumbra::bench
