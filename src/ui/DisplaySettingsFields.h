#pragma once

#include "ui/DisplaySettingsRules.h"

#include <optional>

#include <QSize>
#include <QString>
#include <QWidget>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace lumbra {

class CaptionLabel;

/// The form that describes one virtual display: name, resolution (a preset or a custom size)
/// and refresh rate. It keeps no values of its own beyond what its controls show; the host
/// decides where they start and what becomes of them.
class DisplaySettingsFields final : public QWidget {
    Q_OBJECT

public:
    /// What the form edits. The custom size is kept while a preset is chosen, so that choosing
    /// Custom again shows it unchanged.
    struct Values {
        QString name;
        int presetIndex = DisplaySettingsRules::customPresetIndex;
        int customWidth = 0;
        int customHeight = 0;
        double refreshRate = 0;

        bool operator==(const Values&) const = default;
    };

    DisplaySettingsFields(const Values& start, const QString& namePlaceholder, QWidget* parent = nullptr);

    Values values() const;
    /// \a values.presetIndex must be customPresetIndex or the index of a preset.
    void setValues(const Values& values);
    /// Starts from an existing display: on its preset when its size is one, else on Custom; the
    /// custom fields hold its size either way, and an unusual rate is offered as an extra item.
    void startFrom(const QString& name, QSize size, double refreshRate);

    /// The width and height the form describes, unclamped.
    QSize resolvedSize() const;

    /// The display the form asks for: the name as typed, the size it describes, the rate.
    struct Request {
        QString name;
        QSize size;
        double refreshRate = 0;
    };
    /// What the host makes, or nothing while the name has a problem: the focus then goes to the
    /// name, which stays as typed to be corrected.
    std::optional<Request> submit();

    /// Why the name as it stands cannot be a display's (see NameRules), as the form shows it under
    /// the field; nothing when it can. The host makes nothing of a name with a problem.
    std::optional<QString> nameProblem() const;
    /// Puts the focus in the name field, its text selected.
    void focusName();

    /// Shown in the empty name field: what an empty name will turn into.
    void setNamePlaceholder(const QString& text);

    /// Tells, under the fields, that the desktop does not use a display's vendor, product, serial,
    /// physical size and colours, which stay with the display all the same.
    void setIdentityUnused(bool unused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSpinBox* makeSizeBox(const QString& accessibleName);
    void showSizeRowIfCustom();
    void offerRefreshRates(double current);
    void showNameProblem();

    QFormLayout* m_form = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_preset = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QComboBox* m_refreshRate = nullptr;
    CaptionLabel* m_nameProblem = nullptr;
    QLabel* m_identityNote = nullptr;
    int m_sizeRow = -1;
};

} // namespace lumbra
