// The About box and the release text of the status bar name the version of the build, the one
// mavo2qx-cli --version and the installed pkg-config file give.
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

// The release text comes from the shipped InitData.xml: it is kept in step with the build's version.
TEST(AboutBox, StatusBarNamesTheVersionOfTheBuild) {
    guitest::CTestDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.StatusPane(2)->text(), QString::fromUtf8("Mavo2QX " MAVO2QX_VERSION));
}

} // namespace
