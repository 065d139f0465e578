#include "app/gui/workerbridge.h"

#include <algorithm>
#include <iterator>
#include <utility>

void CWorkerBridge::Item(const _ReportItemInfo& item, std::optional<int> option) {
    Event event;
    event.kind = Event::Kind::Item;
    event.item = item;
    event.option = option;
    Push(std::move(event));
}

void CWorkerBridge::Progress(int percent) {
    bool wasIdle = false;
    {
        const std::lock_guard lock(m_mutex);
        wasIdle = m_events.empty() && m_progress.empty();
        m_progress.push_back(percent);
    }
    if (wasIdle)
        emit EventsPending();
}

void CWorkerBridge::Finished(bool succeeded, std::string_view failureText) {
    Event event;
    event.kind = Event::Kind::Finished;
    event.succeeded = succeeded;
    event.text = failureText;
    Push(std::move(event));
}

std::vector<CWorkerBridge::Event> CWorkerBridge::TakeEvents(std::size_t max) {
    std::vector<Event> events;
    const std::lock_guard lock(m_mutex);
    const auto end = m_events.begin() + static_cast<std::ptrdiff_t>(std::min(max, m_events.size()));
    events.assign(std::make_move_iterator(m_events.begin()), std::make_move_iterator(end));
    m_events.erase(m_events.begin(), end);
    return events;
}

bool CWorkerBridge::Pending() {
    const std::lock_guard lock(m_mutex);
    return !m_events.empty() || !m_progress.empty();
}

std::vector<int> CWorkerBridge::TakeProgress() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_progress, {});
}

void CWorkerBridge::Push(Event event) {
    bool wasIdle = false;
    {
        const std::lock_guard lock(m_mutex);
        wasIdle = m_events.empty() && m_progress.empty();
        m_events.push_back(std::move(event));
    }
    if (wasIdle)
        emit EventsPending();
}
