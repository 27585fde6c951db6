#include "platform/UnavailableBackend.h"

#include "model/ShownText.h"
#include "platform/KeyCombinationText.h"
#include "platform/UnavailableServices.h"

namespace lumbra {

UnavailableBackend::UnavailableBackend(DisplayRefusal refusal, BackendDescription description,
                                       QString shortcutProblem)
    : m_refusal(refusal), m_description(std::move(description)), m_shortcutProblem(std::move(shortcutProblem))
{}

// The description keeps its default name, since there is no desktop to name; the setup is not
// read.
std::unique_ptr<BackendServices> UnavailableBackend::noServer(const BackendSetup&)
{
    BackendDescription description;
    description.limits = tr("No display server can be reached, so no virtual displays can be made.");
    return std::make_unique<UnavailableBackend>(DisplayRefusal::NoServer, description);
}

std::unique_ptr<BackendServices> UnavailableBackend::oldSway(const QString& version)
{
    BackendDescription description;
    description.name = tr("sway (Wayland)");
    // The version is text from outside the program, so it goes through ShownText::visible() before
    // it is put into the sentence.
    description.limits =
        tr("sway %1 cannot remove an output once it made one (sway 1.8 can), so Lumbra makes "
           "no virtual displays there: each would stay until sway ends.")
            .arg(ShownText::visible(version));
    return std::make_unique<UnavailableBackend>(DisplayRefusal::UnsupportedDesktop, description);
}

std::unique_ptr<BackendServices> UnavailableBackend::unsupportedDesktop(const BackendSetup& setup)
{
    // The sway test comes first, so a setup with both a sway version and a desktop name gets the
    // sway explanation.
    if (!setup.swayVersion.isEmpty())
        return oldSway(setup.swayVersion);
    BackendDescription description;
    // Compares the whole name without regard to case: "kde" matches, but a longer name such as
    // "KDE-test" falls through to the general text, which shows it as given.
    if (setup.desktopName.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0) {
        description.limits =
            tr("KDE Plasma on Wayland cannot get virtual displays yet: KWin makes them only "
               "on a graphics card's render node, and Lumbra has no KDE support. Lumbra makes "
               "them on GNOME, sway and X11.");
        return std::make_unique<UnavailableBackend>(DisplayRefusal::UnsupportedDesktop, description);
    }
    description.limits =
        setup.desktopName.isEmpty()
            ? tr("This Wayland desktop cannot get virtual displays yet. Lumbra makes them on GNOME, sway "
                 "and X11.")
            : tr("%1 on Wayland cannot get virtual displays yet. Lumbra makes them on GNOME, sway and X11.")
                  .arg(setup.desktopName);
    return std::make_unique<UnavailableBackend>(DisplayRefusal::UnsupportedDesktop, description);
}

// Only the GNOME case passes a shortcut problem, so registerResetShortcut() stays silent for the
// others.
std::unique_ptr<BackendServices> UnavailableBackend::notBuilt(Backend backend)
{
    BackendDescription description;
    switch (backend) {
    case Backend::Gnome:
        description.name = tr("GNOME (Wayland)");
        description.limits =
            tr("This build of Lumbra has no GNOME support, so no virtual displays can be made.");
        return std::make_unique<UnavailableBackend>(DisplayRefusal::UnsupportedDesktop, description,
                                                    tr("This build of Lumbra has no GNOME support."));
    case Backend::Sway:
        description.name = tr("sway (Wayland)");
        description.limits =
            tr("This build of Lumbra has no sway support, so no virtual displays can be made.");
        return std::make_unique<UnavailableBackend>(DisplayRefusal::UnsupportedDesktop, description);
    case Backend::X11:
        description.name = tr("X11");
        description.limits =
            tr("This build of Lumbra has no X11 support, so no virtual displays can be made.");
        return std::make_unique<UnavailableBackend>(DisplayRefusal::UnsupportedDesktop, description);
    case Backend::Unsupported:
        // No setup is at hand here, so a default one is passed on instead of the desktop's
        // details.
        return unsupportedDesktop({});
    case Backend::None:
        break;
    }
    // Reached for Backend::None, and for a value outside the enumeration, so the function returns
    // a backend in every case.
    return noServer({});
}

std::unique_ptr<VirtualDisplayService> UnavailableBackend::makeVirtualDisplayService()
{
    return UnavailableServices::virtualDisplays(m_refusal);
}

std::unique_ptr<DisplayQueryService> UnavailableBackend::makeDisplayQueryService()
{
    return UnavailableServices::displayQueries();
}

std::unique_ptr<CaptureService> UnavailableBackend::makeCaptureService()
{
    return UnavailableServices::capture();
}

QString UnavailableBackend::registerResetShortcut(QKeyCombination combination, const QString&,
                                                  const QStringList&)
{
    // An empty answer means there is nothing to tell: either no problem was given, or the
    // combination has no accelerator text and could not be named as a shortcut.
    if (m_shortcutProblem.isEmpty() || KeyCombinationText::accelerator(combination).isEmpty())
        return {};
    return onlyInOwnWindows(combination, m_shortcutProblem);
}

} // namespace lumbra
