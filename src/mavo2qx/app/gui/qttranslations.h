// Qt's own texts (the buttons of message boxes, the file and folder choosers) in the language of the
// interface, from the translations Qt ships (Debian's qt6-translations-l10n).
#pragma once

class QCoreApplication;

// Makes Qt speak the interface language: language id 0 Chinese, 1 English (Qt's own). Replaces what an
// earlier call installed. False when Qt's translation of that language is not installed; Qt's texts stay
// English then.
bool InstallQtTranslations(QCoreApplication& app, int languageId);
