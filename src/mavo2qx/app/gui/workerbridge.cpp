/*
 * Queues a worker's reports for the user-interface thread. Item and Finished pack a record and its
 * texts into the newest block through Push, while Progress goes to a separate vector; Take hands
 * over all progress and the oldest block under the mutex. EventsPending is emitted only when a
 * report arrives at an empty queue, so one queued signal covers everything until the taker empties
 * it.
 */
#include "app/gui/workerbridge.h"

#include <utility>

namespace {

// Events in a block, and the room for their texts that most blocks need.
constexpr std::size_t kEventsPerBlock = 256;
// Each new block reserves 256 × 64 = 16384 bytes of text; longer texts just grow the string.
constexpr std::size_t kTextPerEvent = 64;

} // namespace

CWorkerBridge::Event CWorkerBridge::Events::operator[](std::size_t index) const {
    const Record& record = m_records[index];
    // The event's texts are views into this block's string, valid only while the block lives.
    const std::string_view texts(m_texts);
    Event event;
    event.kind = record.kind;
    event.id = record.id;
    event.errorType = record.errorType;
    event.screenId = record.screenId;
    if (record.hasOption)
        event.option = record.option;
    event.succeeded = record.succeeded;
    // Part name and text sit back to back: textAt 10, partSize 4, textSize 6 gives the part name
    // at bytes 10–13 and the text at 14–19.
    const std::string_view part = texts.substr(record.textAt, record.partSize);
    const std::string_view text = texts.substr(record.textAt + record.partSize, record.textSize);
    if (record.kind == Event::Kind::Item) {
        event.partName = part;
        event.caption = text;
    } else {
        event.failureText = text;
    }
    return event;
}

void CWorkerBridge::Item(const _ReportItemInfo& item, std::optional<int> option) {
    Events::Record record;
    record.id = item.id;
    record.errorType = item.ErrorType;
    record.screenId = item.ScreenID;
    record.hasOption = option.has_value();
    // An absent option is stored as 0; hasOption alone tells the reader whether to set it.
    record.option = option.value_or(0);
    Push(record, item.PartName, item.caption);
}

void CWorkerBridge::Progress(int percent) {
    bool wasIdle = false;
    {
        const std::lock_guard lock(m_mutex);
        wasIdle = m_blocks.empty() && m_progress.empty();
        m_progress.push_back(percent);
    }
    // The signal is emitted after the lock is released.
    if (wasIdle)
        emit EventsPending();
}

void CWorkerBridge::Finished(bool succeeded, std::string_view failureText) {
    Events::Record record;
    record.kind = Event::Kind::Finished;
    record.succeeded = succeeded;
    // A finish has no part name, so its failure text starts at textAt.
    Push(record, {}, failureText);
}

CWorkerBridge::Taken CWorkerBridge::Take() {
    const std::lock_guard lock(m_mutex);
    Taken taken;
    taken.progress = std::exchange(m_progress, {});
    if (!m_blocks.empty()) {
        taken.events = std::move(m_blocks.front());
        m_blocks.pop_front();
    }
    return taken;
}

bool CWorkerBridge::Pending() {
    const std::lock_guard lock(m_mutex);
    return !m_blocks.empty() || !m_progress.empty();
}

void CWorkerBridge::Push(Events::Record record, std::string_view partName, std::string_view text) {
    bool wasIdle = false;
    {
        const std::lock_guard lock(m_mutex);
        wasIdle = m_blocks.empty() && m_progress.empty();
        // A new block starts when there is none or the newest already holds 256 records.
        if (m_blocks.empty() || m_blocks.back().m_records.size() >= kEventsPerBlock) {
            Events& block = m_blocks.emplace_back();
            block.m_records.reserve(kEventsPerBlock);
            block.m_texts.reserve(kEventsPerBlock * kTextPerEvent);
        }
        Events& block = m_blocks.back();
        record.textAt = static_cast<std::uint32_t>(block.m_texts.size());
        record.partSize = static_cast<std::uint32_t>(partName.size());
        record.textSize = static_cast<std::uint32_t>(text.size());
        block.m_texts.append(partName).append(text);
        block.m_records.push_back(record);
    }
    if (wasIdle)
        emit EventsPending();
}
