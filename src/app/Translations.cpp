/*
 * Loads, for the given locale, Qt's base catalogue from the system's Qt translations folder and
 * the program's own catalogue from the built-in resources. Each catalogue that loads is installed
 * on the application; one that is not found is logged and skipped. The object keeps the
 * translators and removes them again when it is destroyed.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "app/AppLog.h"

namespace app {

Translations::Translations(QCoreApplication& application, const QLocale& locale) : application_(application) {
  // English is the source language of both catalogues: nothing to load.
  if (locale.language() == QLocale::English || locale.language() == QLocale::C) return;
  const struct {
    const char* name;
    QString folder;
  } catalogues[] = {
      {"qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
      {"quadrovia", QStringLiteral(":/i18n")},
  };
  for (const auto& c : catalogues) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QString::fromLatin1(c.name), QStringLiteral("_"), c.folder)) {
      qCInfo(lcApp) << "no" << c.name << "translation for" << locale.name() << "in" << c.folder;
      continue;
    }
    // Installed before the move; the unique_ptr keeps the translator's address unchanged, so the
    // destructor removes the same object.
    application_.installTranslator(translator.get());
    installed_.push_back(std::move(translator));
  }
}

Translations::~Translations() {
  for (auto& t : installed_) application_.removeTranslator(t.get());
}

}  // namespace app
