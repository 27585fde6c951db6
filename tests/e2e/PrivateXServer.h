#pragma once

#include <QString>
#include <QTemporaryDir>

namespace lumbra::test {

/// An X server of the test's own, beside the shared session: the session helper's Xvfb, without a
/// window manager. It can be taken away without harming the session, or stand for a second session.
class PrivateXServer final {
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    /// ":N", or empty when the server did not start.
    const QString& display() const { return m_display; }
    void stop() const;

private:
    QTemporaryDir m_dir;
    QString m_display;
};

} // namespace lumbra::test
