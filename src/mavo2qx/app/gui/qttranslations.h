// Qt's own texts (the buttons of message boxes, the file and folder choosers) in the language of the
// interface, from the translations Qt ships (Debian's qt6-translations-l10n), and the few texts of the file
// chooser that those lack, from the program's language files.
#pragma once

class QCoreApplication;

// Makes Qt's system locale that of the interface language (0 Chinese, 1 English): the file chooser writes
// the dates of its files in the system locale, not in the default one, so under a Chinese interface in an
// English or C session its months would stay English. Qt reads the system locale from the environment
// once, when it is first asked for; this must run before that (before the QApplication is made), and the
// environment is left as it was, so that the C library and the programs started later keep the user's.
void SetQtSystemLocale(int languageId);

// Makes Qt speak the interface language: language id 0 Chinese, 1 English (Qt's own). Replaces what an
// earlier call installed. False when Qt's translation of that language is not installed; Qt's texts stay
// English then.
bool InstallQtTranslations(QCoreApplication& app, int languageId);
