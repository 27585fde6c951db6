#pragma once

#include "manager/DisplayManager.h"
#include "model/DisplayConfig.h"

#include <memory>
#include <vector>

#include <QTemporaryDir>

namespace lumbra::test {

/// A display manager on the real X11 services of the test session (its own settings file, Qt's
/// scheduler, no wake notices), which restores \a saved on its first turn. Needs a QApplication.
class LiveManager final {
public:
    explicit LiveManager(const std::vector<DisplayConfig>& saved, bool linkSizes = false);
    ~LiveManager();

    /// False when a service could not reach the X server.
    bool ready() const { return m_manager != nullptr; }
    DisplayManager& manager() const { return *m_manager; }

    /// The open preview of the display at \a index, once the restore has opened it; null until then.
    PreviewWindowController* previewAt(std::size_t index) const;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<DisplayManager> m_manager;
};

} // namespace lumbra::test
