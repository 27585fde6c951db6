#include "ui/DisplayRow.h"

#include "model/ShownText.h"
#include "ui/CaptionLabel.h"
#include "ui/DisplaySettingsRules.h"
#include "ui/ElidedLabel.h"
#include "ui/SymbolIcons.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumbra {

namespace {

// Connectors and output names are a few letters; a monitor named after a long display name is cut,
// so the details keep to their one line.
constexpr qsizetype longestServerName = 24;

} // namespace

DisplayRow::DisplayRow(std::shared_ptr<VirtualDisplay> display, QWidget* parent)
    : QWidget(parent), m_display(std::move(display))
{
    build(m_display->config(), details(*m_display), QString());
}

DisplayRow::DisplayRow(const DisplayConfig& config, const QString& problem, QWidget* parent) : QWidget(parent)
{
    build(config, unavailableDetails(config), problem);
}

DisplayRow::DisplayRow(const DisplayConfig& config, QWidget* parent) : QWidget(parent), m_applying(true)
{
    build(config, tr("Applying the new settings…"), QString());
}

DisplayRow* DisplayRow::applying(const DisplayConfig& config, QWidget* parent)
{
    return new DisplayRow(config, parent);
}

void DisplayRow::refreshDetails()
{
    if (m_display)
        m_details->setFullText(details(*m_display));
}

void DisplayRow::build(const DisplayConfig& config, const QString& detailText, const QString& problem)
{
    m_id = config.id;
    auto* row = new QHBoxLayout(this);
    // Room at the sides for the mark of the focused row.
    row->setContentsMargins(6, 6, 6, 6);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* name = new ElidedLabel(config.name, this);
    name->setObjectName(QStringLiteral("name"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // One line, cut where the row is short of room: the buttons beside it stay in the window, and the
    // whole line is the tooltip.
    m_details = ElidedLabel::composed(detailText, this);
    CaptionLabel::applyLook(*m_details);
    m_details->setObjectName(QStringLiteral("details"));
    text->addWidget(name);
    text->addWidget(m_details);
    // Who can use the display: a line of its own, so the details above keep to one short line.
    if (m_display) {
        auto* kindLine = ElidedLabel::composed(kindText(m_display->kind()), this);
        CaptionLabel::applyLook(*kindLine);
        kindLine->setObjectName(QStringLiteral("kind"));
        const std::optional<DisplayDescriptor> reported =
            m_display->outputSizeIsDrivers() ? VirtualDisplay::descriptorFor(m_display->config())
                                             : std::nullopt;
        kindLine->setNote(kindExplanation(
            m_display->kind(), reported ? QSizeF(reported->widthMM, reported->heightMM) : QSizeF()));
        text->addWidget(kindLine);
    }
    if (m_display == nullptr && !m_applying) {
        auto* why = new CaptionLabel(problem, this);
        why->setObjectName(QStringLiteral("problem"));
        why->showAsProblem();
        why->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->addWidget(why);
    }
    row->addLayout(text, 1);

    const bool canPreview = m_display || m_applying;
    auto* primary = new QPushButton(canPreview ? tr("&Preview") : tr("&Retry"), this);
    primary->setObjectName(canPreview ? QStringLiteral("preview") : QStringLiteral("retry"));
    auto* edit = new QToolButton(this);
    edit->setIcon(SymbolIcons::icon(QStringLiteral("pencil")));
    edit->setToolTip(tr("Edit"));
    edit->setAccessibleName(tr("Edit"));
    auto* remove = new QToolButton(this);
    // Red, as the one button that takes something away.
    remove->setIcon(SymbolIcons::glyph(QStringLiteral("trash"), SymbolIcons::destructiveColour()));
    remove->setToolTip(tr("Remove"));
    remove->setAccessibleName(tr("Remove"));
    row->addWidget(primary, 0, Qt::AlignVCenter);
    row->addWidget(edit, 0, Qt::AlignVCenter);
    row->addWidget(remove, 0, Qt::AlignVCenter);
    // The display comes back in a moment, as a new row; until then there is nothing to act on.
    primary->setEnabled(!m_applying);
    edit->setEnabled(!m_applying);
    remove->setEnabled(!m_applying);

    connect(primary, &QPushButton::clicked, this,
            canPreview ? &DisplayRow::previewClicked : &DisplayRow::retryClicked);
    connect(edit, &QToolButton::clicked, this, &DisplayRow::editClicked);
    connect(remove, &QToolButton::clicked, this, &DisplayRow::removeClicked);
    m_buttons = {primary, edit, remove};

    // A click on the row's text marks it too, so that Delete and F2 can act on it.
    setFocusPolicy(Qt::ClickFocus);
    addKey(QKeySequence::Delete, [this] { emit removeClicked(); });
    addKey(QKeySequence(Qt::Key_F2), [this] { emit editClicked(); });
    addKey(QKeySequence(Qt::Key_Up), [this] { emit stepRequested(-1); });
    addKey(QKeySequence(Qt::Key_Down), [this] { emit stepRequested(1); });
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (const bool marked = hasFocusWithin(); marked != m_marked) {
            m_marked = marked;
            update();
        }
    });
}

void DisplayRow::addKey(const QKeySequence& key, const std::function<void()>& action)
{
    auto* shortcut = new QAction(this);
    shortcut->setShortcut(key);
    shortcut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QAction::triggered, this, action);
    addAction(shortcut);
}

int DisplayRow::focusedButton() const
{
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->hasFocus())
            return static_cast<int>(i);
    }
    return -1;
}

bool DisplayRow::hasFocusWithin() const
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == this || isAncestorOf(focused));
}

void DisplayRow::paintEvent(QPaintEvent*)
{
    if (!m_marked)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor highlight = palette().color(QPalette::Highlight);
    highlight.setAlphaF(0.18);
    painter.setPen(palette().color(QPalette::Highlight));
    painter.setBrush(highlight);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

QString DisplayRow::details(const VirtualDisplay& display)
{
    return details(display.config(), display.serverName(), display.geometry());
}

QString DisplayRow::details(const DisplayConfig& config, const QString& serverName,
                            const std::optional<QRect>& geometry)
{
    const QString size = tr("%1 × %2 @ %3")
                             .arg(config.width)
                             .arg(config.height)
                             .arg(DisplaySettingsRules::formatRefreshRate(config.refreshRate));
    // The server's name is outside text: one substitution, so a "%1" in it stays text.
    const QString name = ShownText::safe(serverName, longestServerName);
    const bool named = name.size() > 2; // more than the isolate and its end
    if (!geometry)
        return named ? tr("%1 · %2").arg(size, name) : size;
    const QString x = QString::number(geometry->x());
    const QString y = QString::number(geometry->y());
    return named ? tr("%1 · %2 at %3, %4").arg(size, name, x, y) : tr("%1 · At %2, %3").arg(size, x, y);
}

QString DisplayRow::kindText(DisplayKind kind)
{
    return kind == DisplayKind::Output ? tr("For every program") : tr("Only for programs that read monitors");
}

QString DisplayRow::kindExplanation(DisplayKind kind, QSizeF sizeMM)
{
    if (kind == DisplayKind::Output) {
        const QString use = tr("Every program can use this display, and the pointer can enter it.");
        if (sizeMM.isEmpty())
            return use;
        // RandR lets no client set an output's own size, only its driver; the monitor list and the
        // EDID give the size chosen.
        return use + QLatin1Char('\n') +
               tr("Its physical size, %1 × %2 mm, is in its EDID and in the X server's monitor list. The "
                  "server's output list gives the output's own size, which only its driver sets.")
                   .arg(qRound(sizeMM.width()))
                   .arg(qRound(sizeMM.height()));
    }
    return tr("Only programs that read the X server's monitor list use this display, and the pointer "
              "stays out of it: no spare output was free for it, or File > Use Spare Outputs is off.");
}

QString DisplayRow::unavailableDetails(const DisplayConfig& config)
{
    return tr("%1 × %2 @ %3 · Not created")
        .arg(config.width)
        .arg(config.height)
        .arg(DisplaySettingsRules::formatRefreshRate(config.refreshRate));
}

} // namespace lumbra
