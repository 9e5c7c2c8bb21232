#pragma once
#include <QLocale>
#include <QTranslator>
#include <memory>
#include <vector>

class QCoreApplication;

namespace app {

// The program's texts in the user's language: Qt's own (buttons, standard
// dialogs) from the system's Qt translations, and the program's platform and
// media texts from the translations built into the program. The captions and
// messages of the main forms are Chinese in every locale and are not
// translated. Installed for as long as the object lives.
class Translations {
 public:
  Translations(QCoreApplication& application, const QLocale& locale);
  ~Translations();
  Translations(const Translations&) = delete;
  Translations& operator=(const Translations&) = delete;

  // How many of the two catalogues were found for the locale.
  int Loaded() const { return static_cast<int>(installed_.size()); }

 private:
  QCoreApplication& application_;
  std::vector<std::unique_ptr<QTranslator>> installed_;
};

}  // namespace app
