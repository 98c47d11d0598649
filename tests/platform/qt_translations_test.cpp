/*
 * Checks that Qt's own dialog strings, looked up under their Qt contexts, come back holding
 * Chinese characters once the application exists. It also checks that calling
 * installQtTranslations again adds no second translator.
 */
#include "platform/qt/qt_page_files.h"
#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>
#include <gtest/gtest.h>

TEST(QtTranslations, QtsOwnDialogsSpeakChinese)
{
    // The helper that makes or finds the application installs the translation.
    platform::ensureGuiApplication();
    const auto chinese = [](const char* context, const char* source) {
        const QString translated = QCoreApplication::translate(context, source);
        // Any character in U+4E00 to U+9FFF counts; a string left in English has none and fails.
        for (QChar c : translated)
            if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
                return true;
        return false;
    };
    EXPECT_TRUE(chinese("QFileDialog", "Look in:"));
    EXPECT_TRUE(chinese("QFileDialog", "File &name:"));
    EXPECT_TRUE(chinese("QPlatformTheme", "Cancel"));
    // Installed once, however often asked.
    EXPECT_TRUE(platform::installQtTranslations());
    EXPECT_TRUE(platform::installQtTranslations());
    // Exactly one QTranslator child of the application shows that repeated calls reuse the same
    // one.
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QTranslator*>().size(), 1);
}
