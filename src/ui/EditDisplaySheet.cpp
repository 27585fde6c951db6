#include "ui/EditDisplaySheet.h"

#include "ui/CaptionLabel.h"
#include "ui/DisplaySettingsFields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumbra {

EditDisplaySheet::EditDisplaySheet(DisplayConfig config, SaveAction onSave, QWidget* parent)
    : QDialog(parent), m_config(std::move(config)), m_onSave(std::move(onSave))
{
    setWindowTitle(tr("Edit Display"));
    setWindowModality(Qt::WindowModal);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(14);
    // Keeps the dialog at the layout's size hint, so the user cannot resize it and it follows its
    // content.
    stack->setSizeConstraint(QLayout::SetFixedSize);

    auto* title = new QLabel(tr("Edit Display"), this);
    QFont headline = title->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.2);
    title->setFont(headline);
    stack->addWidget(title);

    m_fields = new DisplaySettingsFields(DisplaySettingsFields::Values{}, m_config.name, this);
    m_fields->startFrom(m_config.name,
                        QSize(static_cast<int>(m_config.width), static_cast<int>(m_config.height)),
                        m_config.refreshRate);
    m_fields->setNamePlaceholder(m_config.name);
    // The sheet is as large as its content, which is made 400 points wide with the padding.
    m_fields->setMinimumWidth(sheetWidth - 2 * padding);
    stack->addWidget(m_fields);

    stack->addWidget(new CaptionLabel(
        tr("Saving recreates the display. If a program loses the display, choose it there again."), this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* saveButton = new QPushButton(tr("Save"), this);
    // Return presses the focused button, Save when the focus is in a field.
    cancel->setAutoDefault(true);
    saveButton->setAutoDefault(true);
    saveButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(saveButton);
    stack->addLayout(buttons);

    // Esc rejects a dialog already.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &EditDisplaySheet::save);
}

void EditDisplaySheet::save()
{
    // The sheet stays open with the reason under the name, and nothing is changed.
    const std::optional<DisplaySettingsFields::Request> request = m_fields->submit();
    if (!request)
        return;
    // Called at most once: the sheet closes right after.
    if (SaveAction action = std::exchange(m_onSave, nullptr))
        action(request->name, request->size.width(), request->size.height(), request->refreshRate);
    accept();
}

} // namespace lumbra
