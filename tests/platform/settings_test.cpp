/*
 * Checks two settings stores. The memory store keeps values apart for each root and gives the
 * fallback when a non-numeric value is read as an integer. The Qt store writes a raw byte string
 * and a bool, and a second store opened on the same root reads them back from an .ini file under
 * the config folder.
 */
#include "platform/qt/qt_settings.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

TEST(Settings, MemoryStoreKeepsValuesPerRoot)
{
    MemorySettings s;
    s.setRoot("Software\\Nequor\\A");
    s.writeInt("Preview", "Zoom", 150);
    s.write("Preview", "Name", "x");
    EXPECT_EQ(s.readInt("Preview", "Zoom", 100), 150);
    EXPECT_EQ(s.readInt("Preview", "Name", 7), 7); // not a number: the fallback
    s.setRoot("Software\\Nequor\\B");
    EXPECT_FALSE(s.read("Preview", "Zoom"));
}

TEST(Settings, QtStorePersistsUnderTheConfigFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // XDG_CONFIG_HOME is pointed at the temporary folder so the file stays out of the user's real
    // configuration, and test mode is switched off so QStandardPaths uses that variable.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    QStandardPaths::setTestModeEnabled(false);
    {
        QtSettings s;
        s.setRoot("Software\\Nequor\\Velmo");
        s.write("Preview", "Caption", "\xB4\xED\xCE\xF3");
        s.writeBool("Preview", "Maximized", true);
    }
    QtSettings again;
    again.setRoot("Software\\Nequor\\Velmo");
    EXPECT_EQ(again.readString("Preview", "Caption"), "\xB4\xED\xCE\xF3");
    EXPECT_TRUE(again.readBool("Preview", "Maximized", false));
    EXPECT_TRUE(QFile::exists(dir.path() + "/Nequor/Velmo.ini"));
}
