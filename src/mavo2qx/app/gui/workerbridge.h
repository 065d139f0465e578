// The way from a worker thread to the dialog: the worker reports items, progress and its end as a report
// sink; the bridge queues the items and the end in order, and the progress beside them, and asks the
// user-interface thread, through a queued signal, to take them. Nothing here touches a widget.
//
// A conversion reports hundreds of thousands of items: they are queued in blocks, each with its records
// and their texts back to back, so that the worker makes no allocation per item, and the dialog takes a
// block at a time.
#pragma once

#include "foundation/reportitem.h"

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CWorkerBridge final : public QObject, public IReportSink {
    Q_OBJECT

public:
    // One event as the dialog reads it; its texts live as long as the Events it came in.
    struct Event {
        enum class Kind { Item, Finished };
        Kind kind = Kind::Item;
        // An item: what the result views take of it.
        int id = 0;
        int errorType = 0;
        int screenId = 0;
        std::optional<int> option;
        std::string_view partName;
        std::string_view caption;
        // The end.
        bool succeeded = false;
        std::string_view failureText;
    };

    // A block of events, oldest first.
    class Events {
    public:
        std::size_t size() const { return m_records.size(); }
        bool empty() const { return m_records.empty(); }
        Event operator[](std::size_t index) const;

    private:
        friend class CWorkerBridge;
        struct Record {
            Event::Kind kind = Event::Kind::Item;
            bool succeeded = false;
            bool hasOption = false;
            int option = 0;
            int id = 0;
            int errorType = 0;
            int screenId = 0;
            std::uint32_t textAt = 0; // the part name, then the caption (or the failure text)
            std::uint32_t partSize = 0;
            std::uint32_t textSize = 0;
        };
        std::vector<Record> m_records;
        std::string m_texts;
    };

    // IReportSink, called on the worker thread.
    void Item(const _ReportItemInfo& item, std::optional<int> option) override;
    void Progress(int percent) override;
    void Finished(bool succeeded, std::string_view failureText) override;

    // What one take hands over: the progress reported so far, oldest first (the progress of the work does
    // not wait for the items before it to be shown), and the oldest block of events (empty when none).
    struct Taken {
        std::vector<int> progress;
        Events events;
    };
    // Both leave the queue together: once the block with the end is taken, everything the worker reported
    // before it is taken too, and the bridge is idle for the next worker.
    Taken Take();
    // Whether events or a progress wait to be taken.
    bool Pending();

signals:
    // Emitted when an event or a progress arrives while everything before was taken; connect it queued to
    // the taker.
    void EventsPending();

private:
    void Push(Events::Record record, std::string_view partName, std::string_view text);

    std::mutex m_mutex;
    std::deque<Events> m_blocks;
    std::vector<int> m_progress;
};
