#pragma once

#include "model/Result.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QPoint>
#include <QString>

namespace lumbra {

/// The requests a starting program makes of the running one over the hand-over endpoint, and the
/// answers: one line of JSON each way, an object with the version "v" of this format. Pure: it
/// only turns lines into values and back.
///
/// A request names its "command" and carries that command's fields; fields it does not know are
/// left alone, so a later version may add some. Every answer has "ok"; one that is not ok has
/// "error", words for people.
class InstanceProtocol final {
    Q_DECLARE_TR_FUNCTIONS(InstanceProtocol)

public:
    static constexpr int version = 1;
    /// The longest request line taken, its line break included; what comes without a line break
    /// within this many bytes is not a request.
    static constexpr qsizetype maximumRequestSize = 4096;
    /// The longest answer line a starting program reads.
    static constexpr qsizetype maximumReplySize = 1024 * 1024;

    struct Request {
        enum class Command {
            Show,          ///< bring up the main window
            ResetPreviews, ///< put every preview back in its place, as the emergency hot key does
            List,          ///< tell the listed displays
            Add,           ///< a new display of name, width, height and rate, as the form's Add
            Remove,        ///< remove the display called name
            Quit,          ///< end the program and its displays, as on SIGTERM
        };
        Command command = Command::Show;
        QString name;
        std::int64_t width = 0;
        std::int64_t height = 0;
        double rate = 0;
        /// When the asker stops waiting for the answer, in milliseconds of the system's monotonic
        /// clock (which every process of the machine shares); a request taken up later is not
        /// carried out. None from askers that do not say.
        std::optional<std::int64_t> deadline = std::nullopt;

        friend bool operator==(const Request&, const Request&) = default;
    };

    /// One display of the running program's list.
    struct Display {
        QString id;
        QString name;
        std::int64_t width = 0;
        std::int64_t height = 0;
        double rate = 0;
        bool live = false;
        /// Why it is not live; empty while it is.
        QString problem;
        /// What the display server calls it, when live and known.
        QString serverName;
        /// Its top left corner on the desktop, when live and known.
        std::optional<QPoint> position;

        friend bool operator==(const Display&, const Display&) = default;
    };

    struct Reply {
        bool ok = true;
        QString error;
        /// With List: every display, in list order.
        std::optional<std::vector<Display>> displays;
        /// With Add: the display added, or the one that was there already.
        std::optional<Display> display;
        /// With Add: a display of that name and size was there already, and nothing was added.
        bool existed = false;
        /// With Quit: the process that is ending, so that the asker can wait for its end.
        std::optional<qint64> pid;

        static Reply failure(QString error) { return Reply{false, std::move(error), {}, {}, false, {}}; }
        friend bool operator==(const Reply&, const Reply&) = default;
    };

    /// \a request as one line, its line break included.
    static QByteArray encode(const Request& request);
    /// The request in \a line (with or without its line break), or why not, in words to answer with.
    static Result<Request> decodeRequest(const QByteArray& line);

    /// \a reply as one line, its line break included.
    static QByteArray encode(const Reply& reply);
    /// The answer in \a line, or nothing when it is not one of this version.
    static std::optional<Reply> decodeReply(const QByteArray& line);
};

} // namespace lumbra
