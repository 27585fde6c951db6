/*
 * Talks to a running sway over its IPC socket, so that tests can run commands, list outputs and
 * add new ones. Everything goes through message(), which opens a connection for one request and
 * one reply and keeps no state between calls. The other methods encode the request and read the
 * JSON reply, and report failure as an empty or false result instead of throwing.
 */
#include "SwayTestSession.h"

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QThread>

#include <nlohmann/json.hpp>

namespace lumbra::test {

namespace {

constexpr std::uint32_t runCommand = 0;
constexpr std::uint32_t getOutputs = 3;
constexpr char magic[] = "i3-ipc";
// Leaves out the terminating zero, so six bytes are sent and expected back.
constexpr std::size_t magicLength = sizeof magic - 1;

// A socket may take only part of the data, so this goes on from where the last write stopped until
// all of it is out.
bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// A peer that closes early makes read() return 0, which counts as failure, so true means the
// buffer is completely filled.
bool readAll(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = read(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

std::optional<QByteArray> SwayTestSession::message(std::uint32_t type, const QByteArray& payload)
{
    const QByteArray path = qgetenv("SWAYSOCK");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // With >= one byte stays free for the terminating zero, which the zeroed address already
    // holds.
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> reply;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        QByteArray request(magic, magicLength);
        // After the magic come the payload's length and the message type, two 32-bit numbers in
        // the machine's own byte order. For "create_output" the length is 13.
        const std::uint32_t header[2] = {std::uint32_t(payload.size()), type};
        request.append(reinterpret_cast<const char*>(header), sizeof header);
        request.append(payload);
        char answerMagic[magicLength];
        std::uint32_t answerHeader[2];
        if (writeAll(fd, request.constData(), std::size_t(request.size())) &&
            readAll(fd, answerMagic, magicLength) &&
            readAll(fd, reinterpret_cast<char*>(answerHeader), sizeof answerHeader)) {
            QByteArray body{qsizetype(answerHeader[0]), Qt::Uninitialized};
            // The reply is set only once the whole body has arrived, so a cut-off answer comes
            // back as nullopt.
            if (readAll(fd, body.data(), std::size_t(body.size())))
                reply = body;
        }
    }
    close(fd);
    return reply;
}

std::optional<QByteArray> SwayTestSession::command(const QString& commands)
{
    return message(runCommand, commands.toUtf8());
}

bool SwayTestSession::succeeds(const QString& commands)
{
    const std::optional<QByteArray> reply = command(commands);
    if (!reply)
        return false;
    // With exceptions off, text that is not JSON gives a discarded value, which is_array() then
    // turns away.
    const nlohmann::json results = nlohmann::json::parse(reply->toStdString(), nullptr, false);
    if (!results.is_array() || results.empty())
        return false;
    // One request can hold several commands and sway answers with a result for each, so one
    // failure, or a result without "success", fails the whole request.
    for (const nlohmann::json& result : results)
        if (!result.value("success", false))
            return false;
    return true;
}

// An empty list means either that there are no outputs or that the request failed.
std::vector<SwayTestSession::Output> SwayTestSession::outputs()
{
    std::vector<Output> found;
    const std::optional<QByteArray> reply = message(getOutputs, {});
    if (!reply)
        return found;
    const nlohmann::json list = nlohmann::json::parse(reply->toStdString(), nullptr, false);
    if (!list.is_array())
        return found;
    for (const nlohmann::json& output : list) {
        const nlohmann::json rect = output.value("rect", nlohmann::json::object());
        found.push_back(
            {QString::fromStdString(output.value("name", std::string())),
             QRect(rect.value("x", 0), rect.value("y", 0), rect.value("width", 0), rect.value("height", 0))});
    }
    return found;
}

QString SwayTestSession::createOutput(QSize size)
{
    // The names are taken before the command, because the new output is recognised only as the one
    // that was not there before.
    std::vector<Output> before = outputs();
    if (!succeeds(QStringLiteral("create_output")))
        return {};
    for (const Output& output : outputs()) {
        const bool isNew = std::none_of(before.begin(), before.end(),
                                        [&](const Output& old) { return old.name == output.name; });
        if (!isNew)
            continue;
        // For 1280 by 720 this sends "output NAME mode --custom 1280x720@60Hz", with the new
        // output's name for NAME.
        if (!succeeds(QStringLiteral("output %1 mode --custom %2x%3@60Hz")
                          .arg(output.name)
                          .arg(size.width())
                          .arg(size.height())))
            return {};
        return output.name;
    }
    return {};
}

// Puts setpriv in front of the program, which switches to the session user and then runs it. The
// one number serves as both user and group id, and the supplementary groups of the caller are
// dropped.
QStringList SwayTestSession::asSessionUser(const QStringList& program)
{
    const QString uid = qEnvironmentVariable("LUMBRA_SESSION_UID", QStringLiteral("65534"));
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=") + uid,
                       QStringLiteral("--regid=") + uid, QStringLiteral("--clear-groups")} +
           program;
}

} // namespace lumbra::test
