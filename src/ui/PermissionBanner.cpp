/*
 * Builds a tinted banner with an orange headline, a line of advice and two buttons, then fits its
 * words and buttons to the state of capture access. The constructor makes the widgets once;
 * showAccess() changes only their texts and visibility, so it can be called again whenever the
 * access changes. The settings button acts here, while the restart button merely emits a signal,
 * because the owner has work to do before restartApp() runs.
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

// Shared by the headline's text and the panel's tint, so the two stay matched.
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
    m_title = new QLabel(headline);
    m_title->setObjectName(QStringLiteral("title"));
    // The label hands out its font and palette read-only, so copies are altered and set back.
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    QPalette orangeText = m_title->palette();
    orangeText.setColor(QPalette::WindowText, orange);
    m_title->setPalette(orangeText);
    headlineRow->addWidget(icon);
    // The stretch of 1 gives the title all spare width and keeps the icon at the left edge.
    headlineRow->addWidget(m_title, 1);
    stack->addWidget(headline);

    m_caption = new CaptionLabel(QString(), this);
    m_caption->setObjectName(QStringLiteral("advice"));
    stack->addWidget(m_caption);

    // Made without a parent; addLayout() below hands it to the stack, while the buttons belong to
    // the banner.
    auto* buttons = new QHBoxLayout;
    m_settings = new QPushButton(tr("Open &System Settings"), this);
    m_settings->setObjectName(QStringLiteral("openSettings"));
    m_restart = new QPushButton(tr("R&estart App"), this);
    m_restart->setObjectName(QStringLiteral("restart"));
    connect(m_settings, &QPushButton::clicked, this, &PermissionBanner::openScreenRecordingSettings);
    connect(m_restart, &QPushButton::clicked, this, &PermissionBanner::restartRequested);
    buttons->addWidget(m_settings);
    buttons->addWidget(m_restart);
    buttons->addStretch(1);
    stack->addLayout(buttons);
    // Comes last, since showAccess() writes to labels and buttons that are null until created
    // above.
    showAccess(CaptureAccess{false, {}, true, true});
}

void PermissionBanner::showAccess(const CaptureAccess& access)
{
    if (access.advice.isEmpty()) {
        m_title->setText(tr("Screen Recording permission is required for previews"));
        m_caption->setText(tr("Lumbra displays work in other programs without it — it is only needed for the "
                              "preview windows. Restart the app after granting permission."));
    } else {
        m_title->setText(tr("Previews cannot capture the screen"));
        // Only the backend knows whether its displays are made without the access.
        m_caption->setText(access.advice);
    }
    // A button that would do nothing is not offered.
    m_settings->setVisible(access.grantedInSettings && SettingsCommand::forThisDesktop().has_value());
    // Set apart from the settings button, so the banner may show both, either or neither.
    m_restart->setVisible(access.restartHelps);
}

void PermissionBanner::paintEvent(QPaintEvent*)
{
    TintedPanel::paint(this, orange, 0.12);
}

void PermissionBanner::openScreenRecordingSettings()
{
    // Looked up again at the click, so a desktop without a known settings program simply starts
    // nothing.
    if (const std::optional<SettingsCommand> command = SettingsCommand::forThisDesktop())
        QProcess::startDetached(command->program, command->arguments);
}

// Static, so it needs no banner. The first argument is the program's own name and is dropped:
// {"lumbra", "x"} passes on only {"x"}.
void PermissionBanner::restartApp()
{
    // The executable itself, with the same arguments and no shell in between.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    // A zero timer quits from the event loop, after the calling handler has returned.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

} // namespace lumbra
