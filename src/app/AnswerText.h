#pragma once

#include "app/InstanceProtocol.h"

#include <QCoreApplication>
#include <QString>

namespace lumbra {

/// The running program's answer to a command, in words for people.
class AnswerText final {
    Q_DECLARE_TR_FUNCTIONS(AnswerText)

public:
    AnswerText() = delete;

    /// What to print for \a reply to \a request: its error when not ok, otherwise what was done or,
    /// for a list, one line per display. Every line ends with a line break; empty when there is
    /// nothing to say.
    static QString of(const InstanceProtocol::Request& request, const InstanceProtocol::Reply& reply);
    /// One line for \a display, without its line break.
    static QString line(const InstanceProtocol::Display& display);
};

} // namespace lumbra
