#include "app/gui/qttranslations.h"

#include "foundation/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The translators this set-up installed are children of the application, found again by this name.
constexpr const char* kTranslatorName = "mavo2qx-qt-translation";

QLocale InterfaceLocale(int languageId) {
    return languageId == 0 ? QLocale(QLocale::Chinese, QLocale::China)
                           : QLocale(QLocale::English, QLocale::UnitedStates);
}

// The file chooser's type column names a folder "Folder", and the root "Drive", in a context that Qt's
// Chinese translation does not hold: those two come from the program's own language files.
class CFileChooserTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char*, int) const override {
        if (context == nullptr || sourceText == nullptr ||
            std::string_view(context) != "QAbstractFileIconProvider")
            return QString();
        const std::string_view text(sourceText);
        const char* id = text == "Folder" ? "STR_1097" : text == "Drive" ? "STR_1098" : nullptr;
        return id == nullptr ? QString() : QString::fromStdString(LangText(id));
    }
    bool isEmpty() const override { return false; }
};

} // namespace

void SetQtSystemLocale(int languageId) {
    // LC_ALL rules every category Qt reads (dates, numbers, the UI languages).
    const char* const previous = std::getenv("LC_ALL");
    const std::optional<std::string> kept = previous ? std::optional<std::string>(previous) : std::nullopt;
    const std::string name = InterfaceLocale(languageId).name().toStdString() + ".UTF-8";
    setenv("LC_ALL", name.c_str(), 1);
    (void)QLocale::system();
    if (kept)
        setenv("LC_ALL", kept->c_str(), 1);
    else
        unsetenv("LC_ALL");
}

bool InstallQtTranslations(QCoreApplication& app, int languageId) {
    for (QTranslator* old :
         app.findChildren<QTranslator*>(QString::fromLatin1(kTranslatorName), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    // Dates and numbers in Qt's widgets follow the interface too.
    const QLocale locale = InterfaceLocale(languageId);
    QLocale::setDefault(locale);
    if (languageId != 0)
        return true;
    auto* own = new CFileChooserTranslator(&app);
    own->setObjectName(QString::fromLatin1(kTranslatorName));
    QCoreApplication::installTranslator(own);
    auto* translator = new QTranslator(&app);
    translator->setObjectName(QString::fromLatin1(kTranslatorName));
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
