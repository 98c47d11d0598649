/*
 * Tests how file names cross from Qt into the engine's GBK strings. fileNameFromQString accepts a
 * name only when every character survives the conversion. The QtUi open and save dialogs refuse
 * other names with an error box on the host window, then offer the dialog again. Since ask does
 * not return while a dialog is open, each test queues its answers with whenShown before calling
 * ask. The suite runs once for opening and once for saving.
 */
#include "platform/gbk_codec.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_ui.h"
#include "tests/platform/widget_application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(QtFileNames, OnlyANameGbkHoldsWholeCrossesToTheEngine)
{
    struct Case {
        const char* name;
        bool holds;
    };
    const Case cases[] = {
        {"/tmp/sheet.nqf", true},
        {"/tmp/调拨单/调拨单.pdf", true},
        {"/tmp/what?.nqp", true},               // a question mark of its own stays one
        {"/tmp/보고서.pdf", false},             // Hangul
        {"/tmp/单\xF0\x9F\x98\x80.nqf", false}, // an emoji
        {"/tmp/\xE3\x90\x80/a.nqf", false},     // a rare character, in the folder
    };
    for (const Case& c : cases) {
        // A name with a character GBK cannot hold yields no value; a returned value must convert
        // back to the exact input, so a real question mark stays a question mark.
        const std::optional<std::string> gbk = platform::fileNameFromQString(u(c.name));
        EXPECT_EQ(gbk.has_value(), c.holds) << c.name;
        if (gbk) {
            EXPECT_EQ(platform::gbkToUtf8(*gbk), c.name);
        }
    }
}

// Answers the next modal window of type T once the event loop shows it; a window that
// never comes is a failure, and whatever else is modal is closed so the test ends.
template <typename T> void whenShown(std::function<void(T*)> answer, int tries = 300)
{
    // Polls every 10 ms through the event loop; 300 tries give the window about three seconds to
    // appear.
    QTimer::singleShot(10, [answer, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* window = qobject_cast<T*>(modal)) {
            answer(window);
        } else if (tries > 0) {
            // Re-arms itself with one try fewer.
            whenShown<T>(answer, tries - 1);
        } else {
            ADD_FAILURE() << "the expected window was not shown";
            // Rejecting whatever dialog is open lets it return, so the test fails instead of
            // hanging.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    });
}

void choose(QFileDialog* dialog, const QString& folder, const QString& name)
{
    dialog->setDirectory(folder);
    // The widget-based dialog's file-name field is found by its object name; the ASSERT returns
    // from choose only.
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    static_cast<QDialog*>(dialog)->accept(); // as "打开" or "保存" does
}

class QtFileDialogs : public testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { ensureWidgetApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The open dialog takes only files that are there; the save dialog would ask
        // before replacing them.
        for (const char* name : {"보고서.nqf", "调拨单.nqf"}) {
            // For saving, the loop breaks at once and no files are made, so the save dialog never
            // meets an existing file.
            if (GetParam())
                break;
            QFile file(folder.filePath(u(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    std::optional<std::string> ask()
    {
        const platform::FileDialogRequest request{"", "NQF|*.nqf", "nqf", ""};
        // A true parameter asks through the save dialog, false through the open dialog.
        return GetParam() ? ui.saveFileName(request) : ui.openFileName(request);
    }

    QTemporaryDir folder;
    QWidget host;
    // host is declared before ui, so it exists when ui is built with its address and is destroyed
    // after it.
    platform::QtUi ui{&host};
};

TEST_P(QtFileDialogs, ANameGbkCannotHoldIsRefusedAndTheDialogOfferedAgain)
{
    const QString refused = folder.filePath(u("보고서.nqf"));
    QWidget* owner = nullptr;
    QString said, caption;
    bool offeredAgain = false;
    // Each answer arms the next window's answer before acting, because acting is what opens that
    // next modal window.
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        whenShown<QMessageBox>([&](QMessageBox* box) {
            owner = box->parentWidget();
            said = box->text();
            caption = box->windowTitle();
            whenShown<QFileDialog>([&](QFileDialog* again) {
                offeredAgain = true;
                again->reject();
            });
            box->accept();
        });
        choose(dialog, folder.path(), u("보고서.nqf"));
    });
    // Rejecting the dialog offered again leaves ask with no name.
    EXPECT_EQ(ask(), std::nullopt);
    EXPECT_EQ(said, u("文件名中有不能使用的字符: ") + QDir::toNativeSeparators(refused));
    EXPECT_EQ(caption, u("错误"));
    // The error box is parented to the host widget given to QtUi.
    EXPECT_EQ(owner, &host);
    EXPECT_TRUE(offeredAgain);
}

TEST_P(QtFileDialogs, TheNameChosenAfterARefusalIsTheAnswer)
{
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        whenShown<QMessageBox>([&](QMessageBox* box) {
            whenShown<QFileDialog>(
                [&](QFileDialog* again) { choose(again, folder.path(), u("调拨单.nqf")); });
            box->accept();
        });
        choose(dialog, folder.path(), u("보고서.nqf"));
    });
    const std::optional<std::string> name = ask();
    ASSERT_TRUE(name.has_value());
    // The answer is in GBK, so it is converted back to UTF-8 before comparing it with the full
    // path.
    EXPECT_EQ(platform::gbkToUtf8(*name), folder.filePath(u("调拨单.nqf")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(OpenAndSave, QtFileDialogs, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Save" : "Open";
                         });

} // namespace
