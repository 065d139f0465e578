// mavo2qx-cli with one fault at every position of a kind in turn, in the same run as the event that arms it:
// every allocation of the XML library, every allocation within the opening of the C library's text
// converters, a stale ENOMEM left by every allocation while a damaged picture is read, and reads that fail
// for want of memory or are interrupted. Each run ends with the project a run without the fault makes, or
// as memory that ran out with nothing left; a library that goes on without a word when its allocation fails
// (an empty XML node, a converter that says EINVAL) fails the run all the same.
#include "faultsfixture.h"

#include <cerrno>

namespace faultstest {
namespace {

const fs::path kPictures =
    fs::path(MAVO_SOURCE_DIR) / "tests" / "mavo2qx" / "parts" / "fixtures" / "pictures";

// Every allocation that the XML library makes in a conversion, from main on, fails in a run of its own. The
// library goes on without a word where some of them fail (an attribute it cannot make is left out, a
// document it cannot add to is saved without what it missed): the run fails on them all the same.
TEST_F(FaultsTest, EveryAllocationOfTheXmlLibraryEndsTheConversionWholeOrNotAtAll) {
    const fs::path sample = SampleWithOwnTmp();
    const std::vector<std::string> whole = SweepWithout(sample);
    const std::vector<SweepRun> runs = Sweep(sample, [](unsigned long nth, const fs::path& trace) {
        return kHangLimit + WithFailingAllocation({"main:*", nth, "object:libpugixml"}, trace);
    });
    // The library allocates for every document it reads and writes: the language file, the tables, the
    // source project and each of its screens, the new project's files, the report.
    EXPECT_GT(runs.size(), 20U);
    for (const SweepRun& r : runs) {
        EXPECT_NE(r.fired.line.find("libpugixml"), std::string::npos) << r.fired.line;
        ExpectWholeOrNothing(r, whole);
    }
    unsetenv("TMPDIR");
}

// Every allocation made within the C library's iconv_open fails in a run of its own. The C library says
// EINVAL for most of them (it loads the converter's module there), not ENOMEM: the start fails on them all
// the same, before anything is begun, and no text is converted to nothing.
TEST_F(FaultsTest, EveryAllocationWithinTheOpeningOfATextConverterEndsTheStart) {
    const fs::path sample = SampleWithOwnTmp();
    const std::vector<std::string> whole = SweepWithout(sample);
    const std::vector<SweepRun> runs = Sweep(sample, [](unsigned long nth, const fs::path& trace) {
        return kHangLimit + WithFailingAllocation({"main:*", nth, "call:iconv_open"}, trace);
    });
    // The module of CP936 is loaded as its converter is opened.
    EXPECT_GT(runs.size(), 10U);
    for (const SweepRun& r : runs) {
        EXPECT_NE(r.fired.line.find("iconv_open"), std::string::npos) << r.fired.line;
        ExpectWholeOrNothing(r, whole);
        if (r.run.status != 0) {
            EXPECT_NE(r.run.err.find("mavo2qx-cli: The conversion cannot start: Cannot allocate memory"),
                      std::string::npos)
                << r.run.err;
            EXPECT_TRUE(r.records.empty());
        }
    }
    unsetenv("TMPDIR");
}

// errno is unspecified after calls that succeed: the C library's malloc leaves ENOMEM when its heap cannot
// grow and it maps the memory instead. A picture library that fails on a damaged picture after such an
// allocation has failed on the picture: every allocation of the C allocator made while the damaged picture
// is read (from its open to the next file the run opens) leaves ENOMEM in a run of its own, and each run
// ends as the run without it does, the picture named as one that cannot be decoded. The TIFF says its strip
// lies past its end; the JPEG 2000 codestream says its picture has no component.
TEST_F(FaultsTest, ErrnoLeftByEveryAllocationWhileADamagedPictureIsReadIsNoMemoryThatRanOut) {
    const fs::path sample = SampleWithOwnTmp();
    const fs::path library = sample.parent_path() / "G_Picture" / "G_bmplib";
    {
        // colors.tif: the value of its StripOffsets (tag 273, one LONG) is made 0x10000.
        std::string tiff = convtest::ReadText(kPictures / "colors.tif");
        const std::string entry("\x11\x01\x04\x00\x01\x00\x00\x00", 8);
        const std::size_t at = tiff.find(entry);
        ASSERT_NE(at, std::string::npos);
        tiff.replace(at + 8, 4, std::string("\x00\x00\x01\x00", 4));
        std::ofstream(library / "damaged.tif", std::ios::binary) << tiff;
        // colors.j2k: Csiz, the component count at the end of the SIZ segment, is made 0.
        std::string j2k = convtest::ReadText(kPictures / "colors.j2k");
        const std::size_t siz = j2k.find("\xFF\x51");
        ASSERT_NE(siz, std::string::npos);
        j2k[siz + 38] = 0;
        j2k[siz + 39] = 0;
        std::ofstream(library / "damaged.j2k", std::ios::binary) << j2k;
    }
    ASSERT_NO_FATAL_FAILURE(AddToPictureLibrary(sample, {"damaged.tif", "damaged.j2k"}));
    const std::vector<std::string> whole = SweepWithout(sample);
    // The run without the fault names each picture once, as one that cannot be decoded.
    pugi::xml_document report;
    ASSERT_TRUE(report.load_file(
        (temp.Path() / "sweep0" / "out" / "FillingLine_QX_1" / "ReportFile" / "Report.xml").c_str()));
    for (const std::string file : {"damaged.tif", "damaged.j2k"}) {
        int said = 0;
        for (const pugi::xpath_node& node : report.select_nodes("//*[@caption]")) {
            const std::string caption = node.node().attribute("caption").value();
            said += caption.find(file) != std::string::npos &&
                    caption.find("the picture cannot be decoded") != std::string::npos;
        }
        EXPECT_EQ(said, 1) << file;
    }
    for (const std::string file : {"damaged.tif", "damaged.j2k"}) {
        SCOPED_TRACE(file);
        const std::string opened = "open " + (library / file).string();
        const std::vector<SweepRun> runs = Sweep(
            sample,
            [&](unsigned long nth, const fs::path& trace) {
                return kHangLimit + "env MAVO_FAIL_STALE_ERRNO=1 " +
                       WithFailingAllocation({"open:" + (library / file).string(), nth, "object:*"}, trace);
            },
            // Past the picture once the run has opened another file.
            "", OpensAFileFirst);
        // The library reads the picture's header and directory, or its boxes, into memory of its own.
        EXPECT_GT(runs.size(), 2U);
        for (const SweepRun& r : runs) {
            SCOPED_TRACE(r.fired.line);
            EXPECT_EQ(r.fired.line.rfind(
                          "ENOMEM left by allocation " + std::to_string(r.nth) + " after " + opened, 0),
                      0U);
            EXPECT_EQ(r.run.status, 0) << r.run.err;
            EXPECT_EQ(r.project, whole);
        }
    }
    unsetenv("TMPDIR");
}

// A read of a file of the source that the system fails for want of memory (ENOMEM, ENOBUFS) says nothing of
// the file: the conversion fails as memory that ran out, with nothing left, where it would have named the
// file as one that cannot be read and gone on without it. A read or open that a signal interrupts is made
// again: the project is the one a run without the signal makes. Each read of the file (by its path, from
// main on) fails in a run of its own.
TEST_F(FaultsTest, AReadThatRunsOutOfMemoryFailsTheConversionAndAnInterruptedOneIsMadeAgain) {
    const fs::path sample = SampleWithOwnTmp();
    const fs::path sampleDir = sample.parent_path();
    const std::vector<std::string> whole = SweepWithout(sample);
    const struct Case {
        const char* what;
        std::string call;
        fs::path file;
        int error;
    } cases[] = {
        {"a source picture, read for want of memory", "read",
         sampleDir / "G_Picture" / "G_bmplib" / "tank.png", ENOMEM},
        {"the font library, read for want of memory", "read", sampleDir / "Font.hft", ENOMEM},
        {"screen 1002, read for want of the kernel's buffers", "read", sampleDir / "screens" / "1002.hsc",
         ENOBUFS},
        {"a source picture, read interrupted", "read", sampleDir / "G_Picture" / "G_bmplib" / "tank.png",
         EINTR},
        {"the font library, read interrupted", "read", sampleDir / "Font.hft", EINTR},
        {"screen 1002, read interrupted", "read", sampleDir / "screens" / "1002.hsc", EINTR},
        {"a source picture, opened for want of memory", "open",
         sampleDir / "G_Picture" / "G_bmplib" / "tank.png", ENOMEM},
        {"a source picture, open interrupted", "open", sampleDir / "G_Picture" / "G_bmplib" / "tank.png",
         EINTR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<SweepRun> runs = Sweep(sample, [&](unsigned long nth, const fs::path& trace) {
            return kHangLimit + WithFailingCall({"main:*", c.call, nth, c.file.string(), c.error}, trace);
        });
        // The file is read to its end: a read that gives it, and one that finds the end.
        EXPECT_GE(runs.size(), c.call == "read" ? 2U : 1U);
        for (const SweepRun& r : runs) {
            EXPECT_EQ(r.fired.line.rfind("failed " + c.call + " " + std::to_string(r.nth) + " after main", 0),
                      0U)
                << r.fired.line;
            EXPECT_EQ(r.fired.file, c.file.string());
            ExpectWholeOrNothing(r, whole);
            EXPECT_EQ(r.run.status, c.error == EINTR ? 0 : 1) << r.run.err;
        }
    }
    unsetenv("TMPDIR");
}

} // namespace
} // namespace faultstest
