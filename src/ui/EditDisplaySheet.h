#pragma once

#include "model/DisplayConfig.h"

#include <cstdint>
#include <functional>

#include <QDialog>

namespace lumbra {

class DisplaySettingsFields;

/// The sheet in which the user changes one display's name, size and rate. It edits copies of the
/// display's values and hands them over only on Save, exactly as typed.
class EditDisplaySheet final : public QDialog {
    Q_OBJECT

public:
    using SaveAction =
        std::function<void(const QString& name, std::int64_t width, std::int64_t height, double refreshRate)>;

    static constexpr int sheetWidth = 400;
    static constexpr int padding = 20;

    /// A window-modal sheet over \a parent, starting from \a config's values.
    EditDisplaySheet(DisplayConfig config, SaveAction onSave, QWidget* parent = nullptr);

    const DisplayConfig& config() const { return m_config; }
    DisplaySettingsFields& fields() const { return *m_fields; }

private:
    void save();

    const DisplayConfig m_config;
    SaveAction m_onSave;
    DisplaySettingsFields* m_fields = nullptr;
};

} // namespace lumbra
