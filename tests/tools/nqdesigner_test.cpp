// nqdesigner's JSON templates: opened in the designer, saved back as JSON, and saved as
// .nqf when asked; the template named on the command line, in a folder with a Chinese name.

#include "designer/designer_form.h"
#include "engine/core/errors.h"
#include "engine/model/report.h"
#include "platform/gbk_codec.h"
#include "platform/staged_file.h"
#include "tests/designer/designer_window_fixture.h"
#include "tools/nqdesigner/json_format.h"
#include "tools/nqreport/template_command.h"
#include "tools/nqreport/template_json.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// If the file is shorter than n, the bytes that were not read stay '\0'.
std::string firstBytes(const std::string& path, size_t n)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), std::streamsize(n));
    return bytes;
}

class NqDesigner : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        // The process id in the folder name keeps separate test processes apart; TearDown removes
        // the folder and all it holds.
        folder = fs::temp_directory_path() / ("nqdesigner_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        fs::remove_all(folder);
        DesignerWindowTest::TearDown();
    }
    // A template in its JSON form holding one text object at Left 30.
    static void writeJsonTemplate(const std::string& path)
    {
        nq::TnqReport made;
        made.Pages.Add();
        nq::TnqView* v = made.CreateObject(made.Pages[0], nq::otMemo);
        v->Left = 30;
        v->Memo = {"x"};
        platform::StagedFile file(path);
        file.write(nqreport::templateToJson(made).dump());
        file.commit();
    }

    fs::path folder;
};

} // namespace

TEST_F(NqDesigner, AJsonTemplateIsSavedBackAsJson)
{
    const std::string json = (folder / "t.json").string();
    writeJsonTemplate(json);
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
        // A leading "{" shows that saving a template opened as JSON wrote it as JSON again.
        EXPECT_EQ(firstBytes(json, 1), "{");
        nq::TnqReport reread;
        nqreport::loadTemplateFile(reread, json);
        EXPECT_EQ(reread.Pages[0].Objects[0]->Left, 31);

        const std::string binary = (folder / "t.nqf").string();
        ASSERT_TRUE(form.SaveFileAs(binary));
        // Saving under a .nqf name writes the binary form, whose first byte is 24, and the form's
        // file name follows the new path.
        EXPECT_EQ(firstBytes(binary, 1), std::string(1, char(24)));
        EXPECT_EQ(form.FileName(), binary);
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(NqDesigner, TheTemplateNamedOnTheCommandLineIsSavedWhereItWasRead)
{
    // u8path builds the Chinese names from UTF-8 whatever the locale is.
    const fs::path chinese = folder / fs::u8path("模板");
    fs::create_directories(chinese);
    const std::string json = (chinese / fs::u8path("调拨单.json")).string();
    writeJsonTemplate(json);
    nq::TnqReport report;
    nqdesigner::openStartTemplate(report, json);
    // The report holds its file name in GBK, converted from the UTF-8 path.
    EXPECT_EQ(report.FileName, platform::utf8ToGbk(json));
    {
        nq::TnqDesignerForm form(report);
        form.AddTemplateFormat(nqdesigner::jsonTemplateFormat());
        EXPECT_TRUE(form.windowTitle().endsWith(QString::fromUtf8("模板/调拨单.json")));
        form.Document().Select(*report.Pages[0].Objects[0]);
        form.Document().Nudge(nq::Direction::Right, false);
        ASSERT_TRUE(form.SaveFile());
        EXPECT_TRUE(ui.messages.empty());
    }
    nq::TnqReport reread;
    nqreport::loadTemplateFile(reread, json);
    EXPECT_EQ(reread.Pages[0].Objects[0]->Left, 31);
    // Exactly one file stays in the folder, which shows the save replaced the template instead of
    // writing a second file under a changed name.
    EXPECT_EQ(std::distance(fs::directory_iterator(chinese), fs::directory_iterator()), 1);

    // A name GBK cannot hold would be saved as another file: it is refused.
    const std::string emoji = (folder / fs::u8path("\U0001F600.json")).string();
    fs::copy_file(json, emoji);
    nq::TnqReport refused;
    // openStartTemplate throws nq::Error for this name and leaves the report's FileName empty.
    EXPECT_THROW(nqdesigner::openStartTemplate(refused, emoji), nq::Error);
    EXPECT_TRUE(refused.FileName.empty());
}
