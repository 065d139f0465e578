// What the conversion job reads of the program's data folder while it converts the sample, whose parts show
// drawings of every family: the names of the drawing families (ZEKPath.xml) are read once.
#include "app/core/conversionjob.h"
#include "driver/converprj.h"
#include "e2e_support.h"
#include "support/opencount.h"

#include <map>

namespace fs = std::filesystem;

namespace {

TEST(SampleReads, TheDrawingNamesAreReadOnceForAConversion) {
    convtest::TempFolder temp;
    setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
    // A data folder of its own, watched alone: the shipped one's entries by links, ZEKPath.xml itself.
    const fs::path shipped = fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx";
    const fs::path data = temp.Path() / "data";
    fs::create_directory(data);
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped)) {
        if (entry.path().filename() == "ZEKPath.xml")
            fs::copy_file(entry.path(), data / "ZEKPath.xml");
        else
            fs::create_symlink(entry.path(), data / entry.path().filename());
    }
    const fs::path source = temp.Copy(e2e::kSample);
    fs::create_directory(temp.Path() / "out");
    CConverPrj converter{data};
    ASSERT_EQ(converter.LoadPartsMappingTable(), 0);
    ConversionRequest request;
    request.SourcePrjFile = source / "FillingLine.hmp";
    request.TargetParent = temp.Path() / "out";
    request.DataDir = data;

    convtest::OpenCounter opens(data);
    ASSERT_TRUE(opens.Watching());
    CConversionJob job(converter, request, nullptr);
    const ConversionResult& result = job.Execute();
    ASSERT_TRUE(result.Succeeded) << result.FailureText;
    EXPECT_EQ(opens.Take()["ZEKPath.xml"], 1);
    // Parts showing drawings were converted: their drawings became pictures.
    EXPECT_FALSE(converter.RenderedPictures.empty());
}

} // namespace
