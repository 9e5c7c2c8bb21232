/*
 * Checks that app::Translations loads catalogues by locale. A Chinese locale loads two, Qt's and
 * the program's, and switches media error texts, the missing-plugin text and Qt's own strings.
 * English, C and Zulu load none and keep the source texts.
 */
#include "app/Translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "media/MediaErrors.h"
#include "media/framework/Result.h"
#include "media/gst/ElementFactory.h"

namespace {

TEST(TranslationsTest, AChineseLocaleGetsQtsAndTheProgramsTextsInChinese) {
  const app::Translations translations(*QCoreApplication::instance(), QLocale(QLocale::Chinese, QLocale::China));
  EXPECT_EQ(translations.Loaded(), 2) << "Qt's own catalogue and the program's";
  EXPECT_EQ(media::MediaErrorText(media::E_ACCESSDENIED), "拒绝访问。");
  EXPECT_EQ(media::MediaErrorText(media::HRESULT_FROM_WIN32(media::ERROR_PATH_NOT_FOUND)), "系统找不到指定的路径。");
  EXPECT_EQ(media::gst::ElementFactory::MissingText("asfmux"),
            "缺少 GStreamer 组件“asfmux”：请安装 Debian 软件包 gstreamer1.0-plugins-bad。");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
}

TEST(TranslationsTest, EnglishAndUnknownLocalesKeepTheSourceTexts) {
  for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c(),
                                QLocale(QLocale::Zulu, QLocale::SouthAfrica)}) {
    // Each loop pass builds its own Translations, so one locale's result cannot carry over to the
    // next.
    const app::Translations translations(*QCoreApplication::instance(), locale);
    // Zulu is expected to load nothing, the same as English and C.
    EXPECT_EQ(translations.Loaded(), 0) << locale.name().toStdString();
    EXPECT_EQ(media::MediaErrorText(media::E_ACCESSDENIED), "Access is denied.");
  }
}

}  // namespace
