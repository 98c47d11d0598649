/*
 * Checks the mapping between Qt page-size ids and the platform's numeric paper codes in both
 * directions. Also checks that QtPrinterSystem's printer list, current index and current device
 * agree. A device's setup must survive applySetup, and its caps must follow the orientation.
 */
#include "platform/qt/qt_printer.h"

#include <QGuiApplication>
#include <QPageSize>
#include <gtest/gtest.h>

using namespace platform;

TEST(QtPrinter, PaperCodesFollowThePlatformNumbering)
{
    EXPECT_EQ(paperCodeOfPageSize(QPageSize::A4), 9);
    EXPECT_EQ(paperCodeOfPageSize(QPageSize::Letter), 1);
    EXPECT_EQ(paperCodeOfPageSize(QPageSize::A3), 8);
    EXPECT_EQ(pageSizeIdOfPaperCode(9), QPageSize::A4);
    EXPECT_EQ(pageSizeIdOfPaperCode(11), QPageSize::A5);
    // Codes with no known page size, whether past the table or negative, map to Custom.
    EXPECT_EQ(pageSizeIdOfPaperCode(256), QPageSize::Custom);
    EXPECT_EQ(pageSizeIdOfPaperCode(-1), QPageSize::Custom);
}

TEST(QtPrinter, SystemListsInstalledPrintersConsistently)
{
    int argc = 1;
    char arg0[] = "test";
    char* argv[] = {arg0, nullptr};
    // QGuiApplication keeps a reference to argc, so it must outlive the application; argv ends
    // with a null pointer.
    QGuiApplication app(argc, argv);
    QtPrinterSystem system;
    auto names = system.printerNames();
    // A machine with no printers passes as long as no current printer is reported.
    if (names.empty()) {
        EXPECT_EQ(system.currentIndex(), -1);
        EXPECT_EQ(system.current(), nullptr);
        return;
    }
    ASSERT_GE(system.currentIndex(), 0);
    PrinterDevice* device = system.current();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->name(), names[system.currentIndex()]);
    PrinterSetup setup = device->setup();
    setup.paperCode = 9;
    setup.landscape = true;
    device->applySetup(setup);
    EXPECT_EQ(device->setup().paperCode, 9);
    PrinterCaps caps = device->caps();
    // Paper code 9 is A4, so once it is landscape its physical width exceeds its height.
    EXPECT_GT(caps.physicalWidth, caps.physicalHeight); // landscape A4
}
