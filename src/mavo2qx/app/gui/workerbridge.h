// The way from a worker thread to the dialog: the worker reports items, progress and its end as a report
// sink; the bridge queues the items and the end in order, and the progress beside them, and asks the
// user-interface thread, through a queued signal, to take them. Nothing here touches a widget.
#pragma once

#include "foundation/reportitem.h"

#include <QObject>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CWorkerBridge final : public QObject, public IReportSink {
    Q_OBJECT

public:
    struct Event {
        enum class Kind { Item, Finished };
        Kind kind = Kind::Item;
        _ReportItemInfo item;
        std::optional<int> option;
        bool succeeded = false;
        std::string text;
    };

    // IReportSink, called on the worker thread.
    void Item(const _ReportItemInfo& item, std::optional<int> option) override;
    void Progress(int percent) override;
    void Finished(bool succeeded, std::string_view failureText) override;

    // Up to `max` of the events queued so far, oldest first; they leave the queue.
    std::vector<Event> TakeEvents(std::size_t max);
    // Whether events or a progress wait to be taken.
    bool Pending();
    // The progress reported since the last call, oldest first. The progress of the work does not wait for
    // the items before it to be shown.
    std::vector<int> TakeProgress();

signals:
    // Emitted when an event or a progress arrives while everything before was taken; connect it queued to
    // the taker.
    void EventsPending();

private:
    void Push(Event event);

    std::mutex m_mutex;
    std::deque<Event> m_events;
    std::vector<int> m_progress;
};
