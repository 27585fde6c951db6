#pragma once

#include "app/InstanceProtocol.h"
#include "manager/DisplayManager.h"

#include <functional>
#include <optional>

#include <QCoreApplication>
#include <QPointer>

namespace lumbra {

/// The running program's side of the requests that later starts hand over: each is carried out on
/// the manager's list, as the window's commands would, and answered.
class InstanceCommands final {
    Q_DECLARE_TR_FUNCTIONS(InstanceCommands)

public:
    /// The rates a display can be added with from the command line, in hertz.
    static constexpr double minimumRate = 1;
    static constexpr double maximumRate = 500;

    /// Carries out requests on \a manager; \a quit ends the program, from the event loop.
    InstanceCommands(DisplayManager& manager, std::function<void()> quit);

    /// Carries out \a request and answers it.
    InstanceProtocol::Reply answer(const InstanceProtocol::Request& request);

    /// Why an Add of \a request's values is refused, in words; nothing when its name can be a
    /// display's (see NameRules) and its values are in range.
    static std::optional<QString> refusal(const InstanceProtocol::Request& request);
    /// \a listed as the answer to List tells it.
    static InstanceProtocol::Display describe(const DisplayManager::ListedDisplay& listed);

private:
    InstanceProtocol::Reply add(const InstanceProtocol::Request& request);
    InstanceProtocol::Reply remove(const QString& name);

    QPointer<DisplayManager> m_manager;
    std::function<void()> m_quit;
};

} // namespace lumbra
