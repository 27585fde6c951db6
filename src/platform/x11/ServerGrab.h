#pragma once

namespace lumbra {

class XcbConnection;

/// Holds the X server grabbed for its lifetime, so that the read-modify-write steps in between
/// are not interleaved with another client's. The grab ends with the connection at the latest.
class ServerGrab final {
public:
    explicit ServerGrab(const XcbConnection& connection);
    ~ServerGrab();

    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    const XcbConnection& m_connection;
};

} // namespace lumbra
