// The bridge between a worker and the dialog: once the dialog has taken a worker's end, the bridge is idle,
// so that the first report of the next worker wakes the dialog again. A progress the worker reported just
// before its end must not stay behind: every later worker would then find the bridge busy and never wake
// the dialog.
#include "app/gui/workerbridge.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Worker {
    int items = 0;         // items reported before the progress
    bool progress = false; // a progress between the last item and the end
};

TEST(WorkerBridgeTest, TakingTheEndLeavesTheBridgeIdleForTheNextWorker) {
    const Worker workers[] = {
        {0, false},   // an end alone
        {0, true},    // a progress and the end
        {3, true},    // items, a progress and the end in one block
        {300, true},  // the end in a later block than the progress
        {513, false}, // items across three blocks
    };
    CWorkerBridge bridge;
    int wakes = 0;
    QObject::connect(&bridge, &CWorkerBridge::EventsPending, [&wakes] { ++wakes; });
    _ReportItemInfo item;
    item.PartName = "part";
    item.caption = "caption";
    for (const Worker& worker : workers) {
        SCOPED_TRACE(worker.items);
        const int wakesBefore = wakes;
        // The dialog finds nothing before the worker reports: the wake-up must come with its first report.
        EXPECT_FALSE(bridge.Pending());
        for (int i = 0; i < worker.items; ++i)
            bridge.Item(item, i);
        if (worker.progress)
            bridge.Progress(99);
        bridge.Finished(true, "done");
        EXPECT_EQ(wakes, wakesBefore + 1);

        // The dialog takes until it meets the end, as its drain turns do.
        int itemsTaken = 0;
        std::vector<int> progress;
        bool ended = false;
        for (int turn = 0; turn < 10 && !ended; ++turn) {
            const CWorkerBridge::Taken taken = bridge.Take();
            progress.insert(progress.end(), taken.progress.begin(), taken.progress.end());
            for (std::size_t i = 0; i < taken.events.size(); ++i) {
                const CWorkerBridge::Event event = taken.events[i];
                if (event.kind == CWorkerBridge::Event::Kind::Finished) {
                    ended = true;
                    EXPECT_EQ(event.failureText, "done");
                } else {
                    EXPECT_EQ(event.partName, "part");
                    EXPECT_EQ(event.caption, "caption");
                    EXPECT_EQ(event.option, itemsTaken);
                    ++itemsTaken;
                }
            }
        }
        ASSERT_TRUE(ended);
        EXPECT_EQ(itemsTaken, worker.items);
        EXPECT_EQ(progress, worker.progress ? std::vector<int>{99} : std::vector<int>{});
        EXPECT_FALSE(bridge.Pending());
    }
}

} // namespace
