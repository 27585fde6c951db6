/*
 * Holds back the maker until the first observe(), then keeps the notifier it made and forwards
 * later calls to it.
 */
#include "platform/LazyWakeNotifier.h"

namespace lumbra {

LazyWakeNotifier::LazyWakeNotifier(Maker make) : m_make(std::move(make)) {}

LazyWakeNotifier::~LazyWakeNotifier() = default;

std::unique_ptr<WakeObservation> LazyWakeNotifier::observe(WakeEvent event, std::function<void()> handler)
{
    if (!m_notifier)
        m_notifier = m_make();
    return m_notifier->observe(event, std::move(handler));
}

} // namespace lumbra
