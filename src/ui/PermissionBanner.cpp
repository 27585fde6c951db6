/*
 * Stacks a bold headline, an explanation and two buttons on a tinted background. The buttons take
 * different paths: the settings one is handled here, by running the command SettingsCommand finds,
 * while the restart one leaves as a signal and does not itself reach restartApp().
 */
#include "ui/PermissionBanner.h"

#include "ui/CaptionLabel.h"
#include "ui/IconLabel.h"
#include "ui/SettingsCommand.h"
#include "ui/SymbolIcons.h"
#include "ui/TintedPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumbra {

namespace {

const QColor orange(255, 149, 0);

} // namespace

PermissionBanner::PermissionBanner(QWidget* parent) : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(8);

    auto* headline = new QWidget(this);
    auto* headlineRow = new QHBoxLayout(headline);
    headlineRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new IconLabel(SymbolIcons::icon(QStringLiteral("exclamationmark.triangle.fill")), headline);
    auto* title = new QLabel(tr("Screen Recording permission is required for previews"), headline);
    // Starts from the label's own font, so that the weight changes and the family and size stay.
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    QPalette orangeText = title->palette();
    orangeText.setColor(QPalette::WindowText, orange);
    title->setPalette(orangeText);
    headlineRow->addWidget(icon);
    headlineRow->addWidget(title, 1);
    stack->addWidget(headline);

    stack->addWidget(
        new CaptionLabel(tr("Lumbra displays work in other programs without it — it is only needed for the "
                            "preview windows. Restart the app after granting permission."),
                         this));

    auto* buttons = new QHBoxLayout;
    auto* settings = new QPushButton(tr("Open &System Settings"), this);
    settings->setObjectName(QStringLiteral("openSettings"));
    // A button that would do nothing is not offered.
    settings->setVisible(SettingsCommand::forThisDesktop().has_value());
    auto* restart = new QPushButton(tr("R&estart App"), this);
    connect(settings, &QPushButton::clicked, this, &PermissionBanner::openScreenRecordingSettings);
    connect(restart, &QPushButton::clicked, this, &PermissionBanner::restartRequested);
    buttons->addWidget(settings);
    buttons->addWidget(restart);
    // The stretch takes the spare width, which keeps both buttons together at the leading edge.
    buttons->addStretch(1);
    stack->addLayout(buttons);
}

void PermissionBanner::paintEvent(QPaintEvent*)
{
    TintedPanel::paint(this, orange, 0.12);
}

void PermissionBanner::openScreenRecordingSettings()
{
    // The command is looked up anew on each click, not kept from the constructor, so a settings
    // program removed in the meantime makes the click do nothing.
    if (const std::optional<SettingsCommand> command = SettingsCommand::forThisDesktop())
        QProcess::startDetached(command->program, command->arguments);
}

// The new process is detached, so it outlives this one. Element 0 of the argument list is the
// program's own name and is dropped: a list of "app", "-x" passes on just "-x".
void PermissionBanner::restartApp()
{
    // The executable itself, with the same arguments and no shell in between.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    // Posted to the event loop, so the caller's handler returns before the application quits;
    // quit() has no effect when called before the loop runs.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

} // namespace lumbra
