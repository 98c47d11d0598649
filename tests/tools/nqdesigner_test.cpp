// nqdesigner's JSON templates: opened in the designer, saved back as JSON, and saved as
// .nqf when asked.

#include "designer/designer_form.h"
#include "engine/core/engine_state.h"
#include "engine/model/report.h"
#include "engine/printer/printer_model.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/staged_file.h"
#include "tests/platform/widget_application.h"
#include "tools/nqdesigner/json_format.h"
#include "tools/nqreport/template_command.h"
#include "tools/nqreport/template_json.h"

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string firstBytes(const std::string& path, size_t n)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), std::streamsize(n));
    return bytes;
}

} // namespace

TEST(NqDesigner, AJsonTemplateIsSavedBackAsJson)
{
    ensureWidgetApplication();
    nq::resetEngineState();
    platform::ScriptedUi ui;
    platform::MemorySettings settings;
    const platform::Services previous = platform::installServices({&ui, &settings, nullptr});
    const auto measuring = platform::QtCanvas::createMeasuring();
    platform::Canvas* previousMeasuring = platform::installMeasuringCanvas(measuring.get());
    const fs::path folder =
        fs::temp_directory_path() / ("nqdesigner_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string json = (folder / "t.json").string();
    {
        nq::TnqReport made;
        made.Pages.Add();
        nq::TnqView* v = made.CreateObject(made.Pages[0], nq::otMemo);
        v->Left = 30;
        v->Memo = {"x"};
        platform::StagedFile file(json);
        file.write(nqreport::templateToJson(made).dump());
        file.commit();
    }
    {
        nq::TnqReport report;
        nq::TnqDesignerForm form(report);
        form.AddTemplateFormat(nqdesigner::jsonTemplateFormat());
        ASSERT_TRUE(form.OpenFile(json));
        EXPECT_EQ(form.FileName(), json);
        ASSERT_EQ(report.Pages[0].Objects.size(), 1u);
        form.Document().Select(*report.Pages[0].Objects[0]);
        form.Document().Nudge(nq::Direction::Right, false);
        ASSERT_TRUE(form.SaveFile());
        EXPECT_EQ(firstBytes(json, 1), "{");
        nq::TnqReport reread;
        nqreport::loadTemplateFile(reread, json);
        EXPECT_EQ(reread.Pages[0].Objects[0]->Left, 31);

        const std::string binary = (folder / "t.nqf").string();
        ASSERT_TRUE(form.SaveFileAs(binary));
        EXPECT_EQ(firstBytes(binary, 1), std::string(1, char(24)));
        EXPECT_EQ(form.FileName(), binary);
        EXPECT_TRUE(ui.messages.empty());
    }
    fs::remove_all(folder);
    platform::installMeasuringCanvas(previousMeasuring);
    nq::stopPrinterModel();
    platform::installServices(previous);
}
