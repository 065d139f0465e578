// The way from a worker thread to the dialog: the worker reports items, progress and its end as a report
// sink; the bridge queues them in order and asks the user-interface thread, through a queued signal, to
// take them. Nothing here touches a widget.
#pragma once

#include "foundation/reportitem.h"

#include <QObject>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CWorkerBridge final : public QObject, public IReportSink {
    Q_OBJECT

public:
    struct Event {
        enum class Kind { Item, Progress, Finished };
        Kind kind = Kind::Item;
        _ReportItemInfo item;
        std::optional<int> option;
        int percent = 0;
        bool succeeded = false;
        std::string text;
    };

    // IReportSink, called on the worker thread.
    void Item(const _ReportItemInfo& item, std::optional<int> option) override;
    void Progress(int percent) override;
    void Finished(bool succeeded, std::string_view failureText) override;

    // The events queued so far, oldest first; the queue is empty afterwards.
    std::vector<Event> TakeEvents();

signals:
    // Emitted when the first event joins an empty queue; connect it queued to the taker.
    void EventsPending();

private:
    void Push(Event event);

    std::mutex m_mutex;
    std::vector<Event> m_events;
};
