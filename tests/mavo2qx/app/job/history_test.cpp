#include "app/core/history.h"
#include "app/core/historylock.h"
#include "foundation/mountlocks.h"
#include "foundation/runmark.h"
#include "foundation/strconv.h"
#include "support/callsupervisor.h"
#include "support/childrun.h"
#include "support/convtest.h"
#include "support/syscallfault.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <pugixml.hpp>
#include <sstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Puts a lock file at `lock` holding `text`, as a run that takes the history's lock makes it.
void PutLock(const fs::path& lock, const std::string& text) {
    std::ofstream out(lock, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.flush());
}

// The text a run writes into the history's lock, of a child process that has ended since.
std::string EndedRunText() {
    return convtest::RunInChild([] { return RunOwnerText(ThisRun()); }).value_or("");
}

// The entries of a folder whose names begin with `prefix`.
std::vector<std::string> NamesStarting(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

TEST(HistoryTest, AppendsRecordsToANewFile) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "state" / "ConverHistory.xml";
    ASSERT_TRUE(AddHistoryRecord({"2024-01-02 03:04:05", "/p/Line1/Line1.hmp", "/out/Line1_QX_1"}, file));
    ASSERT_TRUE(AddHistoryRecord({"2024-01-02 03:05:00", "/p/源/源.hmp", "/out/源_QX_1"}, file));
    const std::string text = convtest::ReadText(file);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0U);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    EXPECT_STREQ(doc.document_element().name(), "historyTable");
    EXPECT_STREQ(doc.document_element().attribute("filever").value(), "2.0");
    const auto records = doc.select_nodes("/historyTable/Prj");
    ASSERT_EQ(records.size(), 2U);
    const pugi::xml_node first = records[0].node();
    EXPECT_STREQ(first.first_attribute().name(), "DateTime");
    EXPECT_STREQ(first.first_attribute().next_attribute().name(), "SrcPrjPath");
    EXPECT_STREQ(first.last_attribute().name(), "DstPrjPath");
    EXPECT_STREQ(records[1].node().attribute("SrcPrjPath").value(), "/p/源/源.hmp");
}

TEST(HistoryTest, ForeignFileIsLeftAlone) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    std::ofstream(file) << "<other/>";
    EXPECT_FALSE(AddHistoryRecord({"t", "s", "d"}, file));
    EXPECT_EQ(convtest::ReadText(file), "<other/>");
}

TEST(HistoryTest, UnreadableFileIsKeptAside) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    std::ofstream(file) << "<historyTable><Prj";
    const HistoryWrite written = AddHistoryRecord({"t", "s", "d"}, file);
    ASSERT_TRUE(written);
    // The write names the file the damaged history is kept as, for the user to be told.
    EXPECT_EQ(written.SetAside(), folder.Path() / "ConverHistory.xml.bad");
    EXPECT_EQ(convtest::ReadText(folder.Path() / "ConverHistory.xml.bad"), "<historyTable><Prj");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    EXPECT_EQ(doc.select_nodes("/historyTable/Prj").size(), 1U);
}

// Anything but a regular file at the history's path is set aside like a damaged file, never read: a FIFO
// would hold the program at open, a device would never end.
TEST(HistoryTest, SpecialFilesAreSetAside) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& file);
        fs::file_type aside;
    } const cases[] = {
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         fs::file_type::fifo},
        {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
         fs::file_type::symlink},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, fs::file_type::directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        convtest::TempFolder folder;
        const fs::path file = folder.Path() / "ConverHistory.xml";
        c.make(file);
        ASSERT_TRUE(AddHistoryRecord({"t", "s", "d"}, file));
        EXPECT_EQ(fs::symlink_status(folder.Path() / "ConverHistory.xml.bad").type(), c.aside);
        std::vector<_tagHistoryRecord> records;
        ASSERT_TRUE(LoadHistoryRecord(records, file));
        EXPECT_EQ(records, (std::vector<_tagHistoryRecord>{{"t", "s", "d"}}));
    }
}

// A history that cannot be read says nothing of what it holds: it is left as it is, nothing is set aside or
// written, and the write and the load say why. A link that leads to itself cannot be opened (ELOOP).
TEST(HistoryTest, HistoryThatCannotBeReadIsLeftAsItIs) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    fs::create_symlink("ConverHistory.xml", file);
    const std::string why = file.string() + ": Too many levels of symbolic links";
    const HistoryWrite written = AddHistoryRecord({"t", "s", "d"}, file);
    EXPECT_FALSE(written);
    EXPECT_EQ(written.Failure(), why);
    std::vector<_tagHistoryRecord> records;
    std::string failure;
    EXPECT_FALSE(LoadHistoryRecord(records, file, &failure));
    EXPECT_EQ(failure, why);
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(SaveHistoryEdits({}, {}, file));
    EXPECT_EQ(fs::read_symlink(file), "ConverHistory.xml");
    EXPECT_EQ(NamesStarting(folder.Path(), "ConverHistory.xml"),
              std::vector<std::string>{"ConverHistory.xml"});
    EXPECT_EQ(NamesStarting(folder.Path(), ".ConverHistory.xml"), std::vector<std::string>{});
}

// Where no lock can be had (something other than a regular file stands at the lock file's name, and stays
// as it is: a FIFO is never opened), the history is never written: the writes fail, naming the lock file and
// why, and a history saved before keeps its records, which a load still shows. A history that is not there
// whole is neither created nor set aside without the lock: its load fails, naming why.
TEST(HistoryTest, NothingIsWrittenWithoutTheLock) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& lock);
        fs::file_type type;
        const char* reason;
    } const cases[] = {
        {"a FIFO", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
         fs::file_type::fifo, "not a regular file"},
        {"a folder", [](const fs::path& lock) { fs::create_directory(lock); }, fs::file_type::directory,
         "Is a directory"},
        {"a link to a lock file",
         [](const fs::path& lock) {
             PutLock(lock.parent_path() / "elsewhere", "");
             fs::create_symlink(lock.parent_path() / "elsewhere", lock);
         },
         fs::file_type::symlink, "not a regular file"},
    };
    const std::string kept = "<historyTable filever=\"2.0\"><Prj DateTime=\"1\"/></historyTable>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        convtest::TempFolder folder;
        const fs::path file = folder.Path() / "ConverHistory.xml";
        const fs::path lock = file.string() + ".lock";
        std::ofstream(file) << kept;
        c.make(lock);
        const std::string why = lock.string() + ": " + c.reason;
        const HistoryWrite written = AddHistoryRecord({"t", "s", "d"}, file);
        EXPECT_FALSE(written);
        EXPECT_EQ(written.Failure(), why);
        EXPECT_FALSE(SaveHistoryEdits({}, {}, file));
        EXPECT_FALSE(SaveHistoryRecord({}, file));
        std::vector<_tagHistoryRecord> records;
        std::string failure;
        EXPECT_TRUE(LoadHistoryRecord(records, file, &failure)) << failure;
        EXPECT_EQ(records, (std::vector<_tagHistoryRecord>{{"1", "", ""}}));
        EXPECT_EQ(convtest::ReadText(file), kept);
        for (const char* damaged : {"", "<historyTable"}) {
            std::ofstream(file) << damaged;
            records.clear();
            EXPECT_FALSE(LoadHistoryRecord(records, file, &failure));
            EXPECT_EQ(failure, why);
            EXPECT_TRUE(records.empty());
            EXPECT_EQ(convtest::ReadText(file), damaged);
        }
        fs::remove(file);
        EXPECT_FALSE(LoadHistoryRecord(records, file, &failure));
        EXPECT_EQ(failure, why);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(fs::symlink_status(lock).type(), c.type);
    }
}

// Threads that add records at the same time, each loading and saving the whole file, lose none.
TEST(HistoryTest, RecordsAddedAtOnceAreAllKept) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&file, t] {
            for (int i = 0; i < 10; ++i)
                EXPECT_TRUE(AddHistoryRecord({std::to_string(t), std::to_string(i), "d"}, file));
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<_tagHistoryRecord> records;
    ASSERT_TRUE(LoadHistoryRecord(records, file));
    EXPECT_EQ(records.size(), 40U);
}

// The history dialog saves the records the user kept, and the records conversions added while it was open.
TEST(HistoryTest, EditsKeepRecordsAddedMeanwhile) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    const _tagHistoryRecord a{"1", "a", "A"};
    const _tagHistoryRecord b{"2", "b", "B"};
    const _tagHistoryRecord c{"3", "c", "C"};
    const _tagHistoryRecord d{"4", "d", "D"};
    ASSERT_TRUE(SaveHistoryRecord({a, b, a}, file));
    std::vector<_tagHistoryRecord> shown;
    ASSERT_TRUE(LoadHistoryRecord(shown, file));
    ASSERT_TRUE(AddHistoryRecord(c, file));
    ASSERT_TRUE(AddHistoryRecord(d, file));
    // The user deleted one of the two equal records and b.
    ASSERT_TRUE(SaveHistoryEdits(shown, {a}, file));
    std::vector<_tagHistoryRecord> records;
    ASSERT_TRUE(LoadHistoryRecord(records, file));
    EXPECT_EQ(records, (std::vector<_tagHistoryRecord>{a, c, d}));
}

// Each shown record stands for one equal record of the file, however many equal ones there are: the
// user's edits and the records added meanwhile are kept in order.
TEST(HistoryTest, EditsCountEqualRecords) {
    const _tagHistoryRecord a{"1", "a", "A"};
    const _tagHistoryRecord b{"2", "b", "B"};
    const _tagHistoryRecord failed{"1", "a", "", true, "why"};
    struct Case {
        const char* what;
        std::vector<_tagHistoryRecord> shown, kept, added, expected;
    } const cases[] = {
        {"an equal record added meanwhile stays", {a, b}, {b}, {a}, {b, a}},
        {"all of three equal records deleted", {a, a, a}, {}, {}, {}},
        {"a failed record of the same start is another", {a, failed}, {failed}, {a}, {failed, a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        convtest::TempFolder folder;
        const fs::path file = folder.Path() / "ConverHistory.xml";
        ASSERT_TRUE(SaveHistoryRecord(c.shown, file));
        for (const _tagHistoryRecord& record : c.added)
            ASSERT_TRUE(AddHistoryRecord(record, file));
        ASSERT_TRUE(SaveHistoryEdits(c.shown, c.kept, file));
        std::vector<_tagHistoryRecord> records;
        ASSERT_TRUE(LoadHistoryRecord(records, file));
        EXPECT_EQ(records, c.expected);
    }
}

// Paths of folders named in CP936 bytes (made on Chinese Windows) are recorded decoded: the file is UTF-8
// that any XML reader takes, and the records read back name the folders in text.
TEST(HistoryTest, Cp936NamesAreRecordedAsText) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    // 灌装 and 中文 in CP936, written by hand.
    ASSERT_TRUE(AddHistoryRecord(
        MakeHistoryRecord("/p/\xB9\xE0\xD7\xB0/Line1.hmp", "/out/\xD6\xD0\xCE\xC4/灌装_QX_1"), file));
    const std::string text = convtest::ReadText(file);
    EXPECT_TRUE(IsValidUtf8(text)) << text;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    const pugi::xml_node record = doc.child("historyTable").child("Prj");
    EXPECT_STREQ(record.attribute("SrcPrjPath").value(), "/p/灌装/Line1.hmp");
    EXPECT_STREQ(record.attribute("DstPrjPath").value(), "/out/中文/灌装_QX_1");
    std::vector<_tagHistoryRecord> records;
    ASSERT_TRUE(LoadHistoryRecord(records, file));
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].SrcPrjPath, "/p/灌装/Line1.hmp");
}

TEST(HistoryTest, LongTextsAreCut) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    std::string path = "/";
    for (int i = 0; i < 300; ++i)
        path += "路";
    ASSERT_TRUE(AddHistoryRecord(MakeHistoryRecord(path, "/out"), file));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    const pugi::xml_node record = doc.child("historyTable").child("Prj");
    EXPECT_EQ(CountCodePoints(record.attribute("SrcPrjPath").value()), 259U);
    // "%Y-%m-%d %H:%M:%S"
    EXPECT_EQ(std::string(record.attribute("DateTime").value()).size(), 19U);
}

// A failed conversion is recorded with its reason and no project folder: a reader that knows only the
// first three attributes finds no project to open. Its record survives the dialog's edits.
TEST(HistoryTest, FailedConversionsAreRecordedAsFailed) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    const _tagHistoryRecord failed{"2024-01-02 03:04:05", "/p/Line1/Line1.hmp", "", true,
                                   "The Mavo source project could not be loaded"};
    const _tagHistoryRecord finished{"2024-01-02 03:05:00", "/p/Line1/Line1.hmp", "/out/Line1_QX_1"};
    ASSERT_TRUE(AddHistoryRecord(failed, file));
    ASSERT_TRUE(AddHistoryRecord(finished, file));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    const pugi::xml_node first = doc.child("historyTable").child("Prj");
    EXPECT_STREQ(first.attribute("DstPrjPath").value(), "");
    EXPECT_STREQ(first.attribute("Result").value(), "failed");
    EXPECT_STREQ(first.attribute("Reason").value(), "The Mavo source project could not be loaded");
    EXPECT_FALSE(first.next_sibling("Prj").attribute("Result"));

    std::vector<_tagHistoryRecord> records;
    ASSERT_TRUE(LoadHistoryRecord(records, file));
    EXPECT_EQ(records, (std::vector<_tagHistoryRecord>{failed, finished}));
    ASSERT_TRUE(SaveHistoryEdits(records, {failed}, file));
    records.clear();
    ASSERT_TRUE(LoadHistoryRecord(records, file));
    EXPECT_EQ(records, std::vector<_tagHistoryRecord>{failed});
}

// A history that is a link (into a synced folder) stays a link, and the file it leads to holds the records;
// a link to a history not begun yet begins it there.
TEST(HistoryTest, LinkedHistoryStaysALink) {
    convtest::TempFolder folder;
    const fs::path synced = folder.Path() / "synced";
    fs::create_directory(synced);
    const fs::path state = folder.Path() / "state";
    fs::create_directory(state);
    for (const bool begun : {true, false}) {
        SCOPED_TRACE(begun);
        const fs::path target = synced / (begun ? "begun.xml" : "pending.xml");
        if (begun) {
            ASSERT_TRUE(AddHistoryRecord({"1", "a", "A"}, target));
        }
        const fs::path file = state / (begun ? "begun" : "pending") / "ConverHistory.xml";
        fs::create_directory(file.parent_path());
        fs::create_symlink(target, file);
        ASSERT_TRUE(AddHistoryRecord({"2", "b", "B"}, file));
        EXPECT_TRUE(fs::is_symlink(file));
        std::vector<_tagHistoryRecord> records;
        ASSERT_TRUE(LoadHistoryRecord(records, target));
        EXPECT_EQ(records.size(), begun ? 2U : 1U);
        EXPECT_EQ(records.back(), (_tagHistoryRecord{"2", "b", "B"}));
    }
}

// A writer that holds the history while it is stalled is waited for; its record and the waiting writer's
// are both kept.
TEST(HistoryTest, StalledHolderIsWaitedFor) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    ASSERT_TRUE(AddHistoryRecord({"1", "a", "A"}, file));
    // The lock is held by a run that is running: this one.
    std::optional<CHistoryLock> held = CHistoryLock::Take(file.string() + ".lock");
    ASSERT_TRUE(held);
    bool added = false;
    std::thread waiting([&] { added = static_cast<bool>(AddHistoryRecord({"3", "c", "C"}, file)); });
    // The stalled holder saves what it loaded before the other began, and lets go.
    std::vector<_tagHistoryRecord> records;
    {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(file.c_str()));
        pugi::xml_node prj = doc.child("historyTable").append_child("Prj");
        prj.append_attribute("DateTime") = "2";
        prj.append_attribute("SrcPrjPath") = "b";
        prj.append_attribute("DstPrjPath") = "B";
        ASSERT_TRUE(doc.save_file(file.c_str()));
    }
    held.reset();
    waiting.join();
    EXPECT_TRUE(added);
    ASSERT_TRUE(LoadHistoryRecord(records, file));
    EXPECT_EQ(records, (std::vector<_tagHistoryRecord>{{"1", "a", "A"}, {"2", "b", "B"}, {"3", "c", "C"}}));
}

// Adds `record` to the history `file` under its lock taken as a run of `kind` takes it.
void AddUnderLockOfKind(const fs::path& file, LockKind kind, const char* record) {
    CHistoryLock::Waits waits;
    waits.Kind = kind;
    std::error_code ec;
    const std::optional<CHistoryLock> lock = CHistoryLock::Take(file.string() + ".lock", waits, ec);
    ASSERT_TRUE(lock) << ec.message();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    doc.child("historyTable").append_child("Prj").append_attribute("DateTime") = record;
    ASSERT_TRUE(doc.save_file(file.c_str()));
}

// Whichever kind of lock the file system has, a waiter is kept out while the holder edits the history: it
// finds the lock held, which it tells by reading the holder's name from the lock file (the test sees that
// read happen, and only then does the holder edit), and its record is kept after the holder's.
TEST(HistoryTest, EachKindOfLockKeepsAWaiterOutUntilItsHolderLetsGo) {
    for (const LockKind kind : {LockKind::Kernel, LockKind::LockFile}) {
        SCOPED_TRACE(kind == LockKind::Kernel ? "flock" : "the lock file alone");
        convtest::TempFolder folder;
        const fs::path file = folder.Path() / "ConverHistory.xml";
        const fs::path lock = file.string() + ".lock";
        std::ofstream(file) << "<historyTable filever=\"2.0\"/>";
        CHistoryLock::Waits waits;
        waits.Kind = kind;
        std::error_code ec;
        std::optional<CHistoryLock> held = CHistoryLock::Take(lock, waits, ec);
        ASSERT_TRUE(held) << ec.message();
        // Nothing but a waiter that found the lock held reads the holder's lock file.
        const CFileDescriptor watch(::inotify_init1(IN_CLOEXEC));
        ASSERT_TRUE(watch.IsOpen());
        ASSERT_GE(::inotify_add_watch(watch.Get(), lock.c_str(), IN_ACCESS), 0);
        std::atomic<bool> added{false};
        std::thread waiting([&] {
            AddUnderLockOfKind(file, kind, "waiter");
            added = true;
        });
        // A minute without that read is a waiter that never looked: the test fails rather than hangs.
        pollfd read{watch.Get(), POLLIN, 0};
        EXPECT_EQ(::poll(&read, 1, 60000), 1);
        EXPECT_FALSE(added);
        {
            pugi::xml_document doc;
            EXPECT_TRUE(doc.load_file(file.c_str()));
            doc.child("historyTable").append_child("Prj").append_attribute("DateTime") = "holder";
            EXPECT_TRUE(doc.save_file(file.c_str()));
        }
        EXPECT_FALSE(added);
        held.reset();
        waiting.join();
        std::vector<_tagHistoryRecord> records;
        ASSERT_TRUE(LoadHistoryRecord(records, file));
        ASSERT_EQ(records.size(), 2U);
        EXPECT_EQ(records[0].DateTime, "holder");
        EXPECT_EQ(records[1].DateTime, "waiter");
        EXPECT_FALSE(fs::exists(lock));
    }
}

// Where the lock file alone is the lock, a waiter for a holder that runs only looks at the lock file: it
// makes a lock file of its own (written, synced and linked: on NFS, traffic to the server each time) only
// where it found none, and so not once more while the holder holds it. The test sees the waiter look three
// times.
TEST(HistoryTest, AWaiterForAHolderOnlyLooks) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    const fs::path lock = file.string() + ".lock";
    std::ofstream(file) << "<historyTable filever=\"2.0\"/>";
    CHistoryLock::Waits waits;
    waits.Kind = LockKind::LockFile;
    std::error_code ec;
    std::optional<CHistoryLock> held = CHistoryLock::Take(lock, waits, ec);
    ASSERT_TRUE(held) << ec.message();
    const CFileDescriptor watch(::inotify_init1(IN_CLOEXEC));
    ASSERT_TRUE(watch.IsOpen());
    const int looked = ::inotify_add_watch(watch.Get(), lock.c_str(), IN_ACCESS);
    const int made = ::inotify_add_watch(watch.Get(), folder.Path().c_str(), IN_CREATE);
    ASSERT_GE(looked, 0);
    ASSERT_GE(made, 0);
    std::thread waiting([&] { AddUnderLockOfKind(file, LockKind::LockFile, "waiter"); });
    int looks = 0;
    std::vector<std::string> inTheMaking;
    alignas(inotify_event) char buffer[4096];
    while (looks < 3) {
        // A minute without a look is a waiter that does not look: the test fails rather than hangs.
        pollfd ready{watch.Get(), POLLIN, 0};
        if (::poll(&ready, 1, 60000) != 1) {
            ADD_FAILURE() << "the waiter looked " << looks << " times";
            break;
        }
        const ssize_t n = ::read(watch.Get(), buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->wd == looked)
                ++looks;
            else if (event->wd == made && event->len > 0 &&
                     std::string(event->name).find(".new-") != std::string::npos)
                inTheMaking.push_back(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // The one it made when it began, and found the lock held.
    EXPECT_LE(inTheMaking.size(), 1U) << ::testing::PrintToString(inTheMaking);
    held.reset();
    waiting.join();
    std::vector<_tagHistoryRecord> records;
    ASSERT_TRUE(LoadHistoryRecord(records, file));
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].DateTime, "waiter");
}

// The minute for which a flock that the file system refuses is asked for again counts from the first
// refusal, not from the start of the wait: a waiter that waited far longer than that for a holder that runs,
// and is refused once when the holder has let go (a passing ENOLCK), asks again and has the lock. The
// waiter's flocks are handed to the test: it lets go of its lock long after the waiter asked for it the
// second time (the flock that waits), and refuses the third.
TEST(HistoryTest, TheMinuteForARefusedFlockCountsFromTheRefusal) {
    convtest::TempFolder folder;
    const fs::path lock = folder.Path() / "ConverHistory.xml.lock";
    CHistoryLock::Waits waits;
    waits.Kind = LockKind::Kernel;
    waits.Unjudged = std::chrono::seconds(1);
    std::error_code ec;
    std::optional<CHistoryLock> held = CHistoryLock::Take(lock, waits, ec);
    ASSERT_TRUE(held) << ec.message();
    std::promise<int> listening;
    std::string taken;
    std::thread waiter([&] {
        const int listener = convtest::SuperviseSystemCall(SYS_flock);
        listening.set_value(listener);
        if (listener < 0)
            return;
        std::error_code waitEc;
        const std::optional<CHistoryLock> taking = CHistoryLock::Take(lock, waits, waitEc);
        taken = taking ? "taken" : waitEc.message();
    });
    const int listener = listening.get_future().get();
    if (listener < 0) {
        waiter.join();
        FAIL() << "no listener for the waiter's calls";
    }
    std::atomic<int> asked{0};
    {
        const convtest::CCallSupervisor supervisor(
            listener, [&asked](const seccomp_data&) { return ++asked == 3 ? ENOLCK : 0; });
        for (int i = 0; i < 60000 && asked < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GE(asked, 2) << "the waiter did not ask for the lock";
        std::this_thread::sleep_for(2 * waits.Unjudged);
        held.reset();
        waiter.join();
    }
    EXPECT_EQ(taken, "taken");
    EXPECT_GE(asked, 4);
}

// A lock file names its holder, whatever the kind of lock; nothing of the taking is left when it lets go.
TEST(HistoryTest, ALockFileNamesItsHolder) {
    convtest::TempFolder folder;
    const fs::path lock = folder.Path() / "ConverHistory.xml.lock";
    for (const LockKind kind : {LockKind::Kernel, LockKind::LockFile}) {
        CHistoryLock::Waits waits;
        waits.Kind = kind;
        std::error_code ec;
        std::optional<CHistoryLock> held = CHistoryLock::Take(lock, waits, ec);
        ASSERT_TRUE(held) << ec.message();
        const std::string text = convtest::ReadText(lock);
        const std::optional<RunOwner> holder = ParseRunOwner(text);
        ASSERT_TRUE(holder) << text;
        EXPECT_EQ(*holder, ThisRun());
        held.reset();
        for (const char* lockName : {"ConverHistory.xml.lock", ".ConverHistory.xml.lock"})
            EXPECT_EQ(NamesStarting(folder.Path(), lockName), std::vector<std::string>{});
    }
}

// Where the file system locks for every run, a run whose flock it refuses takes no other kind of lock, which
// the runs that got their flock would not see: it asks again, and when it is refused for as long as a lock
// that cannot be judged is waited for, it has no lock, and says that it was refused. The lock file it made
// stays for the next run that takes the lock. Every flock is refused in a child of the test.
TEST(HistoryTest, ARunWhoseFlockIsRefusedTakesNoOtherLock) {
    convtest::TempFolder folder;
    const fs::path lock = folder.Path() / "ConverHistory.xml.lock";
    const std::optional<std::string> taken = convtest::RunInChild([&lock]() -> std::string {
        if (!convtest::FailSystemCall(SYS_flock, ENOLCK))
            return "no filter";
        CHistoryLock::Waits waits;
        waits.Kind = LockKind::Kernel;
        waits.Unjudged = std::chrono::milliseconds(100);
        std::error_code ec;
        const std::optional<CHistoryLock> held = CHistoryLock::Take(lock, waits, ec);
        return held ? "taken" : ec.message();
    });
    EXPECT_EQ(taken,
              std::optional<std::string>(std::make_error_code(std::errc::no_lock_available).message()));
    EXPECT_EQ(NamesStarting(folder.Path(), ".ConverHistory.xml.lock"), std::vector<std::string>{});
    EXPECT_EQ(convtest::ReadText(lock), "");
}

// A holder that has ended, and whose parent has not reaped it yet (a zombie, as under a supervisor that
// does not wait for its children), holds nobody up: the next taker goes on at once, whether the kernel let
// go of the holder's lock or the lock file alone is the lock and its run is judged. The taking runs in a
// child whose alarm ends a wait that does not end.
TEST(HistoryTest, HolderNotYetReapedHoldsNobodyUp) {
    convtest::TempFolder folder;
    const fs::path lock = folder.Path() / "ConverHistory.xml.lock";
    const std::optional<std::string> taken = convtest::RunInChild([&lock]() -> std::string {
        const pid_t holder = ::fork();
        if (holder == 0) {
            const std::optional<CHistoryLock> held = CHistoryLock::Take(lock);
            // Ends as a killed run does: nothing lets go of the lock.
            ::_exit(held ? 0 : 1);
        }
        siginfo_t ended{};
        if (holder < 0 || ::waitid(P_PID, static_cast<id_t>(holder), &ended, WEXITED | WNOWAIT) != 0 ||
            ended.si_status != 0)
            return "no holder";
        CHistoryLock::Waits waits;
        waits.Unjudged = std::chrono::hours(1);
        std::error_code ec;
        std::optional<CHistoryLock> next = CHistoryLock::Take(lock, waits, ec);
        if (!next)
            return "not taken: " + ec.message();
        if (next->Held(ec) != CHistoryLock::Holding::Yes)
            return "not held";
        next.reset();
        return fs::exists(lock) ? "lock file left" : "taken";
    });
    EXPECT_EQ(taken, std::optional<std::string>("taken"));
}

// A lock that a run left when it was killed holding it is taken over at once, by one of the writers that
// find it at the same time: every record is kept, and no lock file is left.
TEST(HistoryTest, LockOfAnEndedRunIsTakenOver) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    const std::string ended = EndedRunText();
    ASSERT_TRUE(ParseRunOwner(ended)) << ended;
    PutLock(file.string() + ".lock", ended);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&file, t] {
            for (int i = 0; i < 5; ++i)
                EXPECT_TRUE(AddHistoryRecord({std::to_string(t), std::to_string(i), "d"}, file));
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<_tagHistoryRecord> records;
    ASSERT_TRUE(LoadHistoryRecord(records, file));
    EXPECT_EQ(records.size(), 40U);
    for (const char* lockName : {"ConverHistory.xml.lock", ".ConverHistory.xml.lock"})
        EXPECT_EQ(NamesStarting(folder.Path(), lockName), std::vector<std::string>{});
}

// A waiter killed while it held the claim on a lock left by a run that has ended does not keep the lock
// from being taken over: its claim is taken over in turn, and neither is left behind. Claims are taken
// where the lock file alone is the lock.
TEST(HistoryTest, ClaimOfAKilledWaiterIsTakenOverWithTheLock) {
    convtest::TempFolder folder;
    const fs::path lock = folder.Path() / "ConverHistory.xml.lock";
    const std::string ended = EndedRunText();
    PutLock(lock, ended + "lock=0123456789abcdef\n");
    const fs::path claim = CHistoryLock::ClaimOn(lock);
    ASSERT_EQ(claim.parent_path(), folder.Path());
    PutLock(claim, ended + "lock=fedcba9876543210\n");
    CHistoryLock::Waits waits;
    waits.Kind = LockKind::LockFile;
    std::error_code ec;
    std::optional<CHistoryLock> taken = CHistoryLock::Take(lock, waits, ec);
    ASSERT_TRUE(taken) << ec.message();
    EXPECT_EQ(taken->Held(ec), CHistoryLock::Holding::Yes);
    EXPECT_FALSE(fs::exists(claim));
    taken.reset();
    for (const char* lockName : {"ConverHistory.xml.lock", ".ConverHistory.xml.lock"})
        EXPECT_EQ(NamesStarting(folder.Path(), lockName), std::vector<std::string>{});
}

// Where the lock file alone is the lock, what takings whose runs have ended left beside the lock file (a
// claim whose release could not look at it, a lock file moved aside, a claim on a claim) is removed by the
// run that takes the lock next, and so is every lock file in the making, also one that names no run yet.
// What else a live run left, what a run this system cannot judge left, a file that names no run and a file
// that is no hidden file of the lock's stay.
TEST(HistoryTest, WhatTakingsOfEndedRunsLeftGoesWithTheNextTaking) {
    convtest::TempFolder folder;
    const fs::path lock = folder.Path() / "ConverHistory.xml.lock";
    const std::string ended = EndedRunText() + "lock=0123456789abcdef\n";
    RunOwner elsewhere = ThisRun();
    elsewhere.Machine = "id:00000000000000000000000000000001";
    const struct {
        const char* name;
        std::string text;
        bool stays;
    } files[] = {
        {".ConverHistory.xml.lock.claim-0123456789abcdef", ended, false},
        {".ConverHistory.xml.lock.new-1111111111111111", ended, false},
        {".ConverHistory.xml.lock.aside-2222222222222222", ended, false},
        {"..ConverHistory.xml.lock.claim-0123456789abcdef.claim-3333333333333333", ended, false},
        {".ConverHistory.xml.lock.aside-4444444444444444", RunOwnerText(ThisRun()) + "lock=4\n", true},
        {".ConverHistory.xml.lock.claim-5555555555555555", RunOwnerText(elsewhere) + "lock=5\n", true},
        {".ConverHistory.xml.lock.notes", "mine\n", true},
        // In the making: of a run killed before it wrote whose it is, and of a live run, which makes
        // another when it finds it gone.
        {".ConverHistory.xml.lock.new-7777777777777777", "", false},
        {"..ConverHistory.xml.lock.claim-0123456789abcdef.new-8888888888888888", "", false},
        {".ConverHistory.xml.lock.new-9999999999999999", RunOwnerText(ThisRun()) + "lock=9\n", false},
        {"ConverHistory.xml.lock.claim-6666666666666666", ended, true},
    };
    for (const auto& file : files)
        PutLock(folder.Path() / file.name, file.text);
    CHistoryLock::Waits waits;
    waits.Kind = LockKind::LockFile;
    std::error_code ec;
    std::optional<CHistoryLock> taken = CHistoryLock::Take(lock, waits, ec);
    ASSERT_TRUE(taken) << ec.message();
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(fs::exists(folder.Path() / file.name), file.stays);
    }
    taken.reset();
    EXPECT_FALSE(fs::exists(lock));
}

// A lock file that names no run (its maker was killed before it wrote its name, or it is no lock of ours) is
// taken over once it has stayed the same for the time allowed to a run that cannot be judged.
TEST(HistoryTest, LockNamingNoRunIsTakenOverAfterItsWait) {
    for (const char* text : {"", "left by something else\n"}) {
        SCOPED_TRACE(text);
        convtest::TempFolder folder;
        const fs::path lock = folder.Path() / "ConverHistory.xml.lock";
        PutLock(lock, text);
        CHistoryLock::Waits waits;
        waits.Unjudged = std::chrono::milliseconds(50);
        std::error_code ec;
        std::optional<CHistoryLock> taken = CHistoryLock::Take(lock, waits, ec);
        ASSERT_TRUE(taken) << ec.message();
        EXPECT_EQ(taken->Held(ec), CHistoryLock::Holding::Yes);
        const std::optional<RunOwner> holder = ParseRunOwner(convtest::ReadText(lock));
        ASSERT_TRUE(holder);
        EXPECT_EQ(*holder, ThisRun());
        taken.reset();
        EXPECT_FALSE(fs::exists(lock));
        for (const char* lockName : {"ConverHistory.xml.lock", ".ConverHistory.xml.lock"})
            EXPECT_EQ(NamesStarting(folder.Path(), lockName), std::vector<std::string>{});
    }
}

// A holder whose lock was taken over meanwhile knows it, and leaves the new holder's lock alone when it
// lets go.
TEST(HistoryTest, LockTakenOverIsNotRemovedByItsFormerHolder) {
    convtest::TempFolder folder;
    const fs::path lock = folder.Path() / "ConverHistory.xml.lock";
    std::optional<CHistoryLock> first = CHistoryLock::Take(lock);
    ASSERT_TRUE(first);
    fs::remove(lock);
    PutLock(lock, "another holder\n");
    std::error_code ec;
    EXPECT_EQ(first->Held(ec), CHistoryLock::Holding::No);
    first.reset();
    EXPECT_EQ(convtest::ReadText(lock), "another holder\n");
}

// Where the state folder is gone, the history makes it again as the state folder is made: private, whatever
// the umask.
TEST(HistoryTest, StateFolderMadeAgainIsPrivate) {
    convtest::TempFolder folder;
    const char* const previous = std::getenv("XDG_STATE_HOME");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("XDG_STATE_HOME", folder.Path().c_str(), 1);
    const mode_t mask = ::umask(022);
    fs::remove_all(folder.Path() / "mavo2qx");
    EXPECT_TRUE(AddHistoryRecord({"1", "a", "A"}, HistoryFilePath()));
    EXPECT_EQ(fs::status(folder.Path() / "mavo2qx").permissions(), fs::perms::owner_all);
    ::umask(mask);
    if (previous != nullptr)
        ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

// A history that cannot be read is kept aside without replacing one kept before.
TEST(HistoryTest, HistoriesKeptAsideAreNeverReplaced) {
    convtest::TempFolder folder;
    const fs::path file = folder.Path() / "ConverHistory.xml";
    const std::pair<const char*, const char*> damaged[] = {
        {"<historyTable><Prj", ".bad"}, {"<historyTable><", ".bad.1"}, {"\xFF", ".bad.2"}};
    for (const auto& [text, aside] : damaged) {
        std::ofstream(file) << text;
        const HistoryWrite written = AddHistoryRecord({"t", "s", "d"}, file);
        ASSERT_TRUE(written);
        EXPECT_EQ(written.SetAside(), fs::path(file.string() + aside));
        // A history that is whole sets nothing aside.
        EXPECT_EQ(AddHistoryRecord({"t", "s", "d"}, file).SetAside(), fs::path());
    }
    for (const auto& [text, aside] : damaged)
        EXPECT_EQ(convtest::ReadText(file.string() + aside), text);
}

} // namespace
