#include "ui/DisplaySettingsFields.h"

#include "model/NameRules.h"
#include "ui/CaptionLabel.h"
#include "ui/NameValidator.h"

#include <algorithm>
#include <limits>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace lumbra {

DisplaySettingsFields::DisplaySettingsFields(const Values& start, const QString& namePlaceholder,
                                             QWidget* parent)
    : QWidget(parent)
{
    m_form = new QFormLayout(this);
    m_form->setContentsMargins(0, 0, 0, 0);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(namePlaceholder);
    m_name->setValidator(new NameValidator(m_name));
    m_form->addRow(tr("Name"), m_name);
    // Right under the field, so the reason is read where the name is; the name stays as it is.
    m_nameProblem = new CaptionLabel(QString(), this);
    m_nameProblem->setObjectName(QStringLiteral("nameProblem"));
    m_nameProblem->showAsProblem();
    m_form->addRow(m_nameProblem);
    m_form->setRowVisible(m_nameProblem, false);
    connect(m_name, &QLineEdit::textChanged, this, &DisplaySettingsFields::showNameProblem);

    m_preset = new QComboBox(this);
    m_preset->setObjectName(QStringLiteral("resolution"));
    for (std::size_t i = 0; i < DisplaySettingsRules::resolutionPresets.size(); ++i)
        m_preset->addItem(DisplaySettingsRules::resolutionPresets[i].label.toString(), int(i));
    m_preset->insertSeparator(m_preset->count());
    m_preset->addItem(tr("Custom"), DisplaySettingsRules::customPresetIndex);
    m_form->addRow(tr("Resolution"), m_preset);

    // One row reading "Width [w] × [h]": the height's label would only repeat what the row says,
    // so it is left to screen readers.
    m_width = makeSizeBox(tr("Width"));
    m_width->setObjectName(QStringLiteral("width"));
    m_height = makeSizeBox(tr("Height"));
    m_height->setObjectName(QStringLiteral("height"));
    auto* sizeRow = new QWidget(this);
    auto* sizeLayout = new QHBoxLayout(sizeRow);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    sizeLayout->addWidget(m_width, 0, Qt::AlignVCenter);
    sizeLayout->addWidget(new QLabel(QStringLiteral("×"), sizeRow), 0, Qt::AlignVCenter);
    sizeLayout->addWidget(m_height, 0, Qt::AlignVCenter);
    sizeLayout->addStretch(1);
    auto* widthLabel = new QLabel(tr("Width"), this);
    widthLabel->setBuddy(m_width);
    m_sizeRow = m_form->rowCount();
    m_form->addRow(widthLabel, sizeRow);

    m_refreshRate = new QComboBox(this);
    m_refreshRate->setObjectName(QStringLiteral("refreshRate"));
    m_form->addRow(tr("Refresh Rate"), m_refreshRate);

    m_identityNote = new CaptionLabel(
        tr("This desktop names its displays itself and ignores their vendor, product, serial, "
           "physical size and colours; Lumbra keeps them with each display."),
        this);
    m_identityNote->setObjectName(QStringLiteral("identityNote"));
    m_form->addRow(m_identityNote);
    m_form->setRowVisible(m_identityNote, false);

    setValues(start);
    m_preset->installEventFilter(this);
    m_refreshRate->installEventFilter(this);
    connect(m_preset, &QComboBox::currentIndexChanged, this, &DisplaySettingsFields::showSizeRowIfCustom);
    connect(m_refreshRate, &QComboBox::currentIndexChanged, this,
            [this] { offerRefreshRates(m_refreshRate->currentData().toDouble()); });
}

QSpinBox* DisplaySettingsFields::makeSizeBox(const QString& accessibleName)
{
    auto* box = new QSpinBox(this);
    box->setAccessibleName(accessibleName);
    // Any whole number is taken as typed; the display manager clamps it when it makes or
    // changes a display, so the form never silently alters what the user entered.
    box->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // The widget's locale gives the digits; "3840" must never read "3,840".
    box->setGroupSeparatorShown(false);
    return box;
}

DisplaySettingsFields::Values DisplaySettingsFields::values() const
{
    return Values{m_name->text(), m_preset->currentData().toInt(), m_width->value(), m_height->value(),
                  m_refreshRate->currentData().toDouble()};
}

void DisplaySettingsFields::setValues(const Values& values)
{
    m_name->setText(values.name);
    // findData gives -1 when no item carries the index, which is the broken precondition the
    // assertion catches.
    const int presetItem = m_preset->findData(values.presetIndex);
    Q_ASSERT(presetItem >= 0);
    m_preset->setCurrentIndex(presetItem);
    m_width->setValue(values.customWidth);
    m_height->setValue(values.customHeight);
    // Called outright, since the picker signals only when its index really changes, and during
    // construction nothing is connected to it yet.
    showSizeRowIfCustom();
    offerRefreshRates(values.refreshRate);
}

void DisplaySettingsFields::startFrom(const QString& name, QSize size, double refreshRate)
{
    setValues(Values{name, DisplaySettingsRules::matchPreset(size.width(), size.height()), size.width(),
                     size.height(), refreshRate});
}

QSize DisplaySettingsFields::resolvedSize() const
{
    const Values current = values();
    return DisplaySettingsRules::resolvedSize(current.presetIndex, current.customWidth, current.customHeight);
}

std::optional<DisplaySettingsFields::Request> DisplaySettingsFields::submit()
{
    // The form already says why, under the field.
    if (nameProblem()) {
        focusName();
        return std::nullopt;
    }
    return Request{values().name, resolvedSize(), values().refreshRate};
}

std::optional<QString> DisplaySettingsFields::nameProblem() const
{
    return NameRules::problem(m_name->text());
}

void DisplaySettingsFields::focusName()
{
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

bool DisplaySettingsFields::eventFilter(QObject* watched, QEvent* event)
{
    // Return from a closed list means what it means from the other fields, Add or Save, on every
    // desktop: GNOME's theme would open the list with it. Space and Alt+Down still open it.
    if (event->type() == QEvent::KeyPress && (watched == m_preset || watched == m_refreshRate)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DisplaySettingsFields::showNameProblem()
{
    const std::optional<QString> problem = nameProblem();
    m_nameProblem->setText(problem.value_or(QString()));
    m_form->setRowVisible(m_nameProblem, problem.has_value());
}

void DisplaySettingsFields::setNamePlaceholder(const QString& text)
{
    m_name->setPlaceholderText(text);
}

void DisplaySettingsFields::setIdentityUnused(bool unused)
{
    m_form->setRowVisible(m_identityNote, unused);
}

void DisplaySettingsFields::showSizeRowIfCustom()
{
    // Hides the label and both boxes together; the boxes keep their numbers, which values() still
    // reports.
    m_form->setRowVisible(m_sizeRow,
                          m_preset->currentData().toInt() == DisplaySettingsRules::customPresetIndex);
}

void DisplaySettingsFields::offerRefreshRates(double current)
{
    // Without the blocker, changing the current index below would emit currentIndexChanged, whose
    // handler calls this method again in the middle of the update. It lasts until the method
    // returns.
    const QSignalBlocker blocker(m_refreshRate);
    const std::vector<double> options = DisplaySettingsRules::refreshRateOptions(current);
    const int wanted = int(options.size());
    // Updated in place, not cleared: this also runs while the picker reports the user's choice,
    // and the chosen item must keep its place. Only an extra item after it is ever removed.
    while (m_refreshRate->count() > wanted)
        m_refreshRate->removeItem(m_refreshRate->count() - 1);
    // Existing items are rewritten and missing ones appended: with four items and five options,
    // items 0 to 3 get new text and data, then i = 4 equals the count and adds the fifth. An empty
    // picker is filled by appending alone.
    for (int i = 0; i < wanted; ++i) {
        const double rate = options[std::size_t(i)];
        const QString label = DisplaySettingsRules::formatRefreshRate(rate);
        if (i == m_refreshRate->count()) {
            m_refreshRate->addItem(label, rate);
        } else {
            m_refreshRate->setItemText(i, label);
            m_refreshRate->setItemData(i, rate);
        }
    }
    // The comparison is exact, so it relies on the options holding the very value passed in; if
    // none matched, the index would be options.size(), one past the last item.
    const auto chosen = std::find(options.begin(), options.end(), current);
    m_refreshRate->setCurrentIndex(int(chosen - options.begin()));
}

} // namespace lumbra
