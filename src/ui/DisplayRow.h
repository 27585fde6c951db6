#pragma once

#include "display/VirtualDisplay.h"
#include "model/DisplayConfig.h"

#include <functional>
#include <memory>

#include <QWidget>

namespace lumbra {

/// One display in the main window's list: its name, its size, rate and display number, and the
/// buttons that preview, edit and remove it. A saved display that could not be created shows why,
/// with a button that tries again in place of the preview.
class DisplayRow final : public QWidget {
    Q_OBJECT

public:
    explicit DisplayRow(std::shared_ptr<VirtualDisplay> display, QWidget* parent = nullptr);
    /// The row of a display that is not live: \a problem says why.
    DisplayRow(const DisplayConfig& config, const QString& problem, QWidget* parent = nullptr);

    /// What the kind of a display means to the user, as its details' tooltip says it.
    static QString kindExplanation(DisplayKind kind);
    /// "<w> × <h> @ <rate> · Display ID <n>".
    static QString details(const VirtualDisplay& display);
    /// Who can use a display of \a kind, in a few words.
    static QString kindText(DisplayKind kind);
    /// "<w> × <h> @ <rate> · Not created".
    static QString unavailableDetails(const DisplayConfig& config);

    /// Null for a display that is not live.
    const std::shared_ptr<VirtualDisplay>& display() const { return m_display; }

signals:
    void previewClicked();
    void retryClicked();
    void editClicked();
    void removeClicked();

private:
    void build(const DisplayConfig& config, const QString& detailText, const QString& problem);

    const std::shared_ptr<VirtualDisplay> m_display;
};

} // namespace lumbra
