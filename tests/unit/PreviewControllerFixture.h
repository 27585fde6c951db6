#pragma once

#include "capture/DisplayPreviewView.h"
#include "model/SettingsKeys.h"
#include "model/SettingsStore.h"
#include "preview/PreviewWindow.h"
#include "preview/PreviewWindowController.h"
#include "preview/TitleOverlayView.h"

#include "FakePointerButtons.h"
#include "FakeScreenSource.h"
#include "FakeVirtualDisplayService.h"
#include "FakeWakeNotifier.h"
#include "ManualScheduler.h"
#include "ScriptedCaptureService.h"

#include <cstdint>
#include <memory>
#include <optional>

#include <QTemporaryDir>

namespace lumbra::test {

/// What a preview controller is made with: fake capture, pointer and screens, a settings store in a
/// folder of its own, and one display at a time made to the test's measure.
class PreviewControllerFixture {
public:
    PreviewControllerFixture() : m_store(m_folder.filePath(QStringLiteral("settings.json"))) {}

    /// A display of \a width × \a height named Studio with \a serial; its remembered frame, if any,
    /// is \a storedFrame.
    std::shared_ptr<VirtualDisplay> makeDisplay(std::int64_t width, std::int64_t height,
                                                std::uint32_t serial = 1,
                                                std::optional<QString> storedFrame = std::nullopt,
                                                const QString& name = QStringLiteral("Studio"))
    {
        DisplayConfig config{QUuid::createUuid(), name, width, height, 60.0, serial, {}, {}, {}, {}};
        if (storedFrame)
            m_store.setText(SettingsKeys::previewFrame(config.id), *storedFrame);
        auto display = VirtualDisplay::create(config, m_displays).value();
        m_capture.state()->pixelSizes[display->displayID()] = QSize(int(width), int(height));
        m_capture.state()->content = [id = display->displayID()] {
            return ScriptedCaptureService::contentWith({id});
        };
        return display;
    }

    std::unique_ptr<PreviewWindowController> makeController(std::shared_ptr<VirtualDisplay> display,
                                                            const ScreenSource& screens)
    {
        return std::make_unique<PreviewWindowController>(std::move(display), m_context, m_store, m_pointer,
                                                         screens);
    }

    std::unique_ptr<PreviewWindowController> makeController(std::shared_ptr<VirtualDisplay> display)
    {
        return makeController(std::move(display), m_screens);
    }

    std::optional<QString> storedFrame(const PreviewWindowController& controller) const
    {
        return m_store.text(controller.frameKey());
    }

    ManualScheduler m_scheduler;
    ScriptedCaptureService m_capture{m_scheduler};
    FakeWakeNotifier m_wake;
    CaptureContext m_context{m_scheduler, m_capture, m_wake};
    FakeVirtualDisplayService m_displays;
    QTemporaryDir m_folder;
    SettingsStore m_store;
    FakePointerButtons m_pointer;
    FakeScreenSource m_screens{{QRect(0, 0, 1920, 1080)}};
};

} // namespace lumbra::test
