#pragma once

#include <optional>

#include <QDBusConnection>
#include <QRect>
#include <QString>

namespace lumbra::test {

/// The session's accessibility tree (AT-SPI), read as a screen reader reads it: where a program's
/// controls are on the screen, found by their role and name, so a test clicks what a user sees
/// instead of fixed coordinates. Qt programs join it when QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set
/// and the accessibility bus runs as they start.
class AccessibleTree final {
public:
    /// Starts the session's accessibility bus where it does not run yet and connects to it; nullopt
    /// when the session has none.
    static std::optional<AccessibleTree> open();

    /// Where the first control of \a role ("push button", "text") named \a name is on the screen, in
    /// the window titled \a window of the program that calls itself \a program; nullopt when no such
    /// control is shown.
    std::optional<QRect> find(const QString& program, const QString& window, const QString& role,
                              const QString& name) const;

private:
    explicit AccessibleTree(QDBusConnection bus) : m_bus(std::move(bus)) {}

    QDBusConnection m_bus;
};

} // namespace lumbra::test
