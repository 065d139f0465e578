// Qt's system locale under the interface language, in a process of its own: Qt reads it once, before the
// QApplication exists, and the file chooser writes the dates of its files in it.
#include "app/gui/qttranslations.h"
#include "support/convtest.h"

#include <QApplication>
#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>
#include <QSignalSpy>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

// A session in the C locale with a Chinese interface: the chooser's dates are Chinese, not "5 Mar 2024",
// and the environment the program passes on is the session's.
TEST(QtSystemLocaleTest, FileChooserDatesFollowTheInterface) {
    setenv("LC_ALL", "C", 1);
    setenv("TZ", "UTC", 1);
    tzset();
    SetQtSystemLocale(0);
    EXPECT_STREQ(std::getenv("LC_ALL"), "C");
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 7));
    EXPECT_EQ(QLocale::system().toString(when, QLocale::ShortFormat).toStdString(), "2024/3/5 09:07");

    int argc = 1;
    char name[] = "qtsystemlocale_test";
    char* argv[] = {name, nullptr};
    const auto app = std::make_unique<QApplication>(argc, argv);
    convtest::TempFolder temp;
    const fs::path sub = temp.Path() / "sub";
    fs::create_directory(sub);
    // 2024-03-05 09:07:00 UTC
    const utimbuf times{1709629620, 1709629620};
    ASSERT_EQ(utime(sub.c_str(), &times), 0);
    QFileSystemModel files;
    QSignalSpy loaded(&files, &QFileSystemModel::directoryLoaded);
    const QModelIndex root = files.setRootPath(QString::fromStdString(temp.Path().string()));
    ASSERT_TRUE(loaded.wait(10000));
    ASSERT_EQ(files.rowCount(root), 1);
    EXPECT_EQ(files.index(0, 3, root).data().toString().toStdString(), "2024/3/5 09:07");
}

} // namespace
