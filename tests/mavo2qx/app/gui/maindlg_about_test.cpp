// The About box names the version of the build, the one mavo2qx-cli --version and the installed
// pkg-config file give.
#include "buildversion.h"
#include "guitest.h"

#include <QLabel>
#include <QTimer>

namespace {

TEST(AboutBox, NamesTheVersionOfTheBuild) {
    guitest::CTestDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    QStringList shown;
    QTimer::singleShot(0, [&shown] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        for (const QLabel* label : box->findChildren<QLabel*>())
            shown << label->text();
        box->close();
    });
    dlg.ShowAboutBox();
    EXPECT_EQ(shown, QStringList{QString::fromUtf8("Mavo2QX，" MAVO2QX_VERSION " 版")});
}

} // namespace
