// PrintVelmoMv called the way a host calls it: from the host's UI thread, with its
// window as the owner, the module loaded with dlopen after the application object
// exists. The modal windows the call opens are answered by a timer that records them;
// the preview of the demo document is saved as an image for a person to look at.

#include "../servers/server_databases.h"
#include "entry/module/velmo_module.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kVelmoDir = std::string(NQ_BINARY_DIR) + "/velmo";
// The template is looked for beside the host executable: here, beside this test.
const fs::path kTemplate = fs::read_symlink("/proc/self/exe").parent_path() / "nq_xstykfp.nqf";
// The settings store of this run, instead of the user's.
const fs::path kConfigHome =
    fs::temp_directory_path() / ("nq_velmo_config_" + std::to_string(::getpid()));

struct ModalWindow {
    std::string kind; // "message" or the window's class
    std::string title;
    std::string text;
    std::string owner; // title of the window it is shown over, when it has one
};

class PrintVelmoMvTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "velmo-test-host";
        static char* argv[] = {name, nullptr};
        ::setenv("XDG_CONFIG_HOME", kConfigHome.c_str(), 1);
        app = new QApplication(argc, argv);
        QApplication::setApplicationDisplayName(QStringLiteral("VelmoTest"));
        module = ::dlopen((kVelmoDir + "/libVelmoMvPRT.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << ::dlerror();
        print = reinterpret_cast<PrintVelmoMvFunction>(::dlsym(module, "PrintVelmoMv"));
        ASSERT_NE(print, nullptr);
        exportTo = reinterpret_cast<ExportVelmoMvFunction>(::dlsym(module, "ExportVelmoMv"));
        ASSERT_NE(exportTo, nullptr);
        showForm = reinterpret_cast<ShowVelmoMvFormFunction>(::dlsym(module, "ShowVelmoMvForm"));
        ASSERT_NE(showForm, nullptr);
    }
    static void TearDownTestSuite()
    {
        if (module)
            ::dlclose(module);
        module = nullptr;
        delete app;
        app = nullptr;
        std::error_code ec;
        fs::remove_all(kConfigHome, ec);
    }

    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(kTemplate)) << kTemplate;
        hostWindow.setWindowTitle(QStringLiteral("Host"));
        hostWindow.resize(300, 100);
        hostWindow.show();
    }

    // Calls PrintVelmoMv; every modal window that comes up is recorded and closed, the
    // preview after its image was saved to `previewImage`.
    std::vector<ModalWindow> printAnswering(const char* docNo, const char* server,
                                            const std::string& previewImage = {})
    {
        std::vector<ModalWindow> seen;
        QTimer timer;
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            ModalWindow w;
            w.title = modal->windowTitle().toStdString();
            if (QWidget* parent = modal->parentWidget())
                w.owner = parent->window()->windowTitle().toStdString();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                w.kind = "message";
                w.text = box->text().toStdString();
                seen.push_back(w);
                box->accept();
                return;
            }
            if (w.title != "预览")
                return; // the progress window closes by itself
            w.kind = "preview";
            QApplication::processEvents();
            if (!previewImage.empty())
                modal->grab().save(QString::fromStdString(previewImage));
            seen.push_back(w);
            modal->close();
        });
        timer.start();
        print(uintptr_t(hostWindow.winId()), docNo, server);
        timer.stop();
        return seen;
    }

    static QApplication* app;
    static void* module;
    static PrintVelmoMvFunction print;
    static ExportVelmoMvFunction exportTo;
    static ShowVelmoMvFormFunction showForm;
    QWidget hostWindow;
};

QApplication* PrintVelmoMvTest::app = nullptr;
void* PrintVelmoMvTest::module = nullptr;
PrintVelmoMvFunction PrintVelmoMvTest::print = nullptr;
ExportVelmoMvFunction PrintVelmoMvTest::exportTo = nullptr;
ShowVelmoMvFormFunction PrintVelmoMvTest::showForm = nullptr;

} // namespace

TEST_F(PrintVelmoMvTest, ShowsThePreviewOfTheDocumentAndReturnsWhenItCloses)
{
    const std::string image = std::string(NQ_BINARY_DIR) + "/tests/entry/preview-20240001.png";
    fs::remove(image);
    std::vector<ModalWindow> seen = printAnswering("20240001", "", image);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, "preview");
    EXPECT_EQ(seen[0].owner, "Host"); // the host's window owns the preview too
    QImage grabbed(QString::fromStdString(image));
    ASSERT_FALSE(grabbed.isNull());
    EXPECT_GT(grabbed.width(), 200);
    // The preview keeps its window under "Software\Nequor\" and the host's title.
    QSettings stored(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Nequor"),
                     QStringLiteral("VelmoTest"));
    EXPECT_FALSE(stored.allKeys().isEmpty());
}

TEST_F(PrintVelmoMvTest, MissingTemplateShowsTheWarningOverTheHostWindow)
{
    const fs::path away = kTemplate.string() + ".away";
    fs::rename(kTemplate, away);
    std::vector<ModalWindow> seen = printAnswering("20240001", "");
    fs::rename(away, kTemplate);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, "message");
    EXPECT_EQ(seen[0].title, "警告");
    EXPECT_EQ(seen[0].text, "报表调用失败!\n" + kTemplate.string());
    EXPECT_EQ(seen[0].owner, "Host");
}

TEST_F(PrintVelmoMvTest, ServerErrorIsShownAsAnErrorAndDoesNotEscape)
{
    // Nothing listens on port 1 of this computer.
    ::setenv("PGPORT", "1", 1);
    ::setenv("PGCONNECT_TIMEOUT", "2", 1);
    std::vector<ModalWindow> seen = printAnswering("20240001", "127.0.0.1");
    ::unsetenv("PGPORT");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, "message");
    EXPECT_EQ(seen[0].title, "错误");
    EXPECT_FALSE(seen[0].text.empty());
    EXPECT_EQ(seen[0].owner, "Host");
}

TEST_F(PrintVelmoMvTest, NumberNamingNoDocumentIsToldInsteadOfAnEmptyVoucher)
{
    for (const char* docNo : {"99999999", "abc"}) {
        SCOPED_TRACE(docNo);
        std::vector<ModalWindow> seen = printAnswering(docNo, "");
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, "message");
        EXPECT_EQ(seen[0].title, "警告");
        EXPECT_EQ(seen[0].text, "调拨单 " + std::string(docNo) + " 不存在或没有明细!");
        EXPECT_EQ(seen[0].owner, "Host");
    }
}

TEST_F(PrintVelmoMvTest, TemplateThatDoesNotLoadShowsOneErrorNamingItAndNoPreview)
{
    const fs::path away = kTemplate.string() + ".away";
    fs::rename(kTemplate, away);
    {
        std::ofstream(kTemplate, std::ios::binary) << "not a template";
    }
    std::vector<ModalWindow> seen = printAnswering("20240001", "");
    fs::remove(kTemplate);
    fs::rename(away, kTemplate);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, "message");
    EXPECT_EQ(seen[0].title, "错误");
    EXPECT_EQ(seen[0].text, "不支持的NQF格式\n" + kTemplate.string());
    EXPECT_EQ(seen[0].owner, "Host");
}

TEST_F(PrintVelmoMvTest, ExportWithoutAFileNameIsAnError)
{
    for (const char* outPath : {"", static_cast<const char*>(nullptr)}) {
        testing::internal::CaptureStderr();
        const int result = exportTo("20240001", "", outPath);
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, VelmoExportFailed);
        EXPECT_EQ(messages, "错误: No output file named\n");
    }
}

// The print form as the host shows it: the document's fetched rows in its grids; its
// Button1 prints with no document (told so), its 退出 closes it and the call returns.
TEST_F(PrintVelmoMvTest, TheFormShowsTheFetchedRowsAndItsButtonsAct)
{
    std::vector<int> rows;
    std::vector<ModalWindow> messages;
    bool closing = false;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messages.push_back(
                {"message", box->windowTitle().toStdString(), box->text().toStdString(), ""});
            box->accept();
            return;
        }
        QWidget* form = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == "fm_VelmoMvPrint")
                form = w;
        }
        if (!form || closing)
            return;
        if (rows.empty()) {
            for (const QTableView* grid : form->findChildren<QTableView*>())
                rows.push_back(grid->model() ? grid->model()->rowCount() : -1);
            // Pressed from outside this tick: its call waits in a message box.
            QTimer::singleShot(0, form,
                               [form] { form->findChild<QPushButton*>("Button1")->click(); });
            return;
        }
        if (messages.empty())
            return;
        closing = true;
        for (QAction* a : form->findChild<QToolBar*>("ToolBar1")->actions()) {
            if (a->text() == QString::fromUtf8("退出"))
                a->trigger();
        }
    });
    timer.start();
    showForm(uintptr_t(hostWindow.winId()), "20240001", "");
    timer.stop();
    // The alternative body view (the document's 17 rows), the headers (one), nothing.
    EXPECT_EQ(rows, (std::vector<int>{17, 1, 0}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "警告");
    EXPECT_EQ(messages[0].text, "调拨单  不存在或没有明细!");
}
