#include "app/gui/workerbridge.h"

#include <utility>

void CWorkerBridge::Item(const _ReportItemInfo& item, std::optional<int> option) {
    Event event;
    event.kind = Event::Kind::Item;
    event.item = item;
    event.option = option;
    Push(std::move(event));
}

void CWorkerBridge::Progress(int percent) {
    Event event;
    event.kind = Event::Kind::Progress;
    event.percent = percent;
    Push(std::move(event));
}

void CWorkerBridge::Finished(bool succeeded, std::string_view failureText) {
    Event event;
    event.kind = Event::Kind::Finished;
    event.succeeded = succeeded;
    event.text = failureText;
    Push(std::move(event));
}

std::vector<CWorkerBridge::Event> CWorkerBridge::TakeEvents() {
    std::vector<Event> events;
    const std::lock_guard lock(m_mutex);
    events.swap(m_events);
    return events;
}

void CWorkerBridge::Push(Event event) {
    bool wasEmpty = false;
    {
        const std::lock_guard lock(m_mutex);
        wasEmpty = m_events.empty();
        m_events.push_back(std::move(event));
    }
    if (wasEmpty)
        emit EventsPending();
}
