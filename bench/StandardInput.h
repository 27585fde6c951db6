#pragma once

class QObject;

namespace lumbra::bench {

/// The standard input of a bench's child process, whose end tells it to stop.
class StandardInput final {
public:
    /// Whether the input has ended, without waiting; a byte read meanwhile is dropped.
    static bool closed();
    /// Quits the application once the input ends; the watch lives as long as \a parent.
    static void quitWhenClosed(QObject* parent);
};

} // namespace lumbra::bench
