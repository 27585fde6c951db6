#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

namespace lumbra {

class XcbConnection;

namespace test {

/// An EDID put on a RandR output of $DISPLAY, as a panel on that output would report it, until
/// this object is gone: then the output has what it had before (no EDID, as a rule).
class OutputEdid final {
public:
    /// Nothing when the output is missing or does not take the property.
    static std::unique_ptr<OutputEdid> put(const QString& output, const QByteArray& edid);
    ~OutputEdid();

    OutputEdid(const OutputEdid&) = delete;
    OutputEdid& operator=(const OutputEdid&) = delete;

private:
    struct Value {
        std::uint32_t type = 0;
        std::uint8_t format = 0;
        QByteArray bytes;
    };

    OutputEdid(std::unique_ptr<XcbConnection> connection, std::uint32_t output, std::uint32_t property,
               std::optional<Value> previous);
    bool set(const Value& value) const;

    std::unique_ptr<XcbConnection> m_connection;
    std::uint32_t m_output;
    std::uint32_t m_property;
    std::optional<Value> m_previous;
};

} // namespace test
} // namespace lumbra
