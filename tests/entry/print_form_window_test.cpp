// The print form as a window, offscreen: its caption, menus, toolbar and grids, and which
// of its items do something (Button1, the toolbar's 退出, closing) and which do nothing.

#include "entry/print_form.h"
#include "entry/print_form_window.h"
#include "platform/client_dataset.h"
#include "platform/qt/qt_fonts.h"
#include "tests/platform/widget_application.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Rows held by the table itself, as if fetched: one per document number.
void holdRows(platform::ClientDataSet& table, const std::vector<double>& documents)
{
    platform::DataPacket packet;
    for (int f = 0; f < table.fieldCount(); ++f) {
        if (table.field(f).kind == platform::FieldKind::Data)
            packet.fields.push_back(table.field(f));
    }
    for (double document : documents) {
        std::vector<nq::Variant> row(packet.fields.size());
        row[0] = nq::Variant(document);
        packet.rows.push_back(row);
    }
    table.setRemoteServer(nullptr);
    table.setProviderName({});
    table.loadPacket(packet);
    table.open();
}

QStringList texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (const QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

TEST(PrintFormWindow, ShowsItsPartsAndOnlyItsHandledItemsAct)
{
    ensureWidgetApplication();
    auto form = std::make_unique<entry::Tfm_VelmoMvPrint>();
    holdRows(*form->cds_ChgBody_x, {20240001, 20240001, 20240002});
    int printCalls = 0;
    QPointer<entry::PrintFormWindow> window =
        new entry::PrintFormWindow(std::move(form), [&] { ++printCalls; });
    window->show();

    EXPECT_EQ(window->windowTitle(), "fm_VelmoMvPrint");
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(texts(window->menuBar()->actions()),
              QStringList({QString::fromUtf8("文件"), QString::fromUtf8("制作人"),
                           QString::fromUtf8("帮助")}));
    QMenu* file = window->menuBar()->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(texts(file->actions()),
              QStringList({QString::fromUtf8("页面设置..."), QString::fromUtf8("打印预览"),
                           QString::fromUtf8("打印"), "-", QString::fromUtf8("退出")}));
    auto* tools = window->findChild<QToolBar*>("ToolBar1");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(texts(tools->actions()),
              QStringList({QString::fromUtf8("    打印设置    "), QString::fromUtf8("打印预览"),
                           QString::fromUtf8("打印"), QString::fromUtf8("制作人"), "-",
                           QString::fromUtf8("退出")}));

    // The grids: the body view's rows, the headers (not opened: nothing) and nothing.
    EXPECT_EQ(window->Grid(0)->model()->rowCount(), 3);
    EXPECT_EQ(window->Grid(0)->model()->headerData(0, Qt::Horizontal).toString(), "DHAO00");
    EXPECT_EQ(window->Grid(0)->model()->index(2, 0).data().toString(), "20240002");
    EXPECT_EQ(window->Grid(1)->model()->rowCount(), 0);
    EXPECT_EQ(window->Grid(2)->model()->columnCount(), 0);

    // Every menu entry and toolbar button but 退出 does nothing.
    QList<QAction*> idle = file->actions();
    idle << window->menuBar()->actions()[1] << window->menuBar()->actions()[2];
    for (int i = 0; i < 4; ++i)
        idle << tools->actions()[i];
    for (QAction* action : idle)
        action->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(printCalls, 0);

    QTest::mouseClick(window->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    EXPECT_EQ(printCalls, 1);

    // The toolbar's 退出 closes the form, which frees itself.
    tools->actions()[5]->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

} // namespace
