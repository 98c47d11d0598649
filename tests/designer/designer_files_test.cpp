/*
 * Tests the designer's file helpers against files in a temporary folder that is unique to the
 * process. The first test covers file kinds and extension rewriting, which go by name alone. The
 * others cover gallery entries (a description, an optional icon and a template's full bytes),
 * dictionary files holding three lists, and template saves that replace the whole file. Each test
 * writes through a save function and reads back through the matching reader. Where bytes matter,
 * it compares them with the report's own SaveToStream output.
 */
#include "designer/designer_files.h"
#include "designer_fixture.h"
#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/model/memo_view.h"
#include "engine/printer/printer_model.h"
#include "platform/gbk_codec.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace nq;
namespace fs = std::filesystem;

namespace {

// Adds a scratch folder to the designer fixture; the process id in its name keeps separate test
// processes from sharing one.
class DesignerFilesTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        folder = fs::temp_directory_path() / ("designer_files_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    // The printer model is stopped before the base teardown resets the engine state.
    void TearDown() override
    {
        fs::remove_all(folder);
        stopPrinterModel();
        DesignerTest::TearDown();
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    // Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
    static std::string bytesOf(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
};

} // namespace

TEST(DesignerFileNames, KindsAndExtensions)
{
    // The extension is matched without regard to case, and only the last path component counts, so
    // a folder named like a template still gives Other.
    EXPECT_EQ(designFileKind("/a/b.NQF"), DesignFileKind::Template);
    EXPECT_EQ(designFileKind("b.nqt"), DesignFileKind::Gallery);
    EXPECT_EQ(designFileKind("b.nqd"), DesignFileKind::Dictionary);
    EXPECT_EQ(designFileKind("/a.nqf/b"), DesignFileKind::Other);
    // withExtension replaces an existing extension, but appends one when the only dot is in a
    // folder name.
    EXPECT_EQ(withExtension("/x/report.nqf", ".nqt"), "/x/report.nqt");
    EXPECT_EQ(withExtension("/x.y/report", ".nqd"), "/x.y/report.nqd");
    EXPECT_EQ(saveChangesQuestion("a.nqf"), platform::utf8ToGbk("保存变动 到 a.nqf?"));
}

TEST_F(DesignerFilesTest, AGalleryEntryKeepsDescriptionIconAndTemplate)
{
    auto& m = static_cast<TnqMemoView&>(memo(10, 20, 30, 40));
    m.Memo = {platform::utf8ToGbk("调拨单")};
    report->Dictionary.Variables.push_back({" Totals", ""});
    const StringList description{platform::utf8ToGbk("调拨单模版"), "second line"};
    const std::string icon = "BM-not-really-a-bitmap";
    // The icon is arbitrary bytes and must come back unchanged, and the template part must equal
    // the report's own stream output byte for byte.
    saveGalleryEntry(*report, path("t.nqt"), description, icon);

    const GalleryEntry entry = readGalleryEntry(path("t.nqt"));
    EXPECT_EQ(entry.Description, description);
    ASSERT_TRUE(entry.Icon);
    EXPECT_EQ(*entry.Icon, icon);
    ByteWriter whole;
    report->SaveToStream(whole);
    EXPECT_EQ(entry.Template, whole.data());

    TnqReport loaded;
    // A loaded gallery template becomes an unnamed report, so the previous file name must be
    // cleared.
    loaded.FileName = "old.nqf";
    loadGalleryTemplate(loaded, path("t.nqt"));
    ASSERT_EQ(loaded.Pages.Count(), 1);
    ASSERT_EQ(loaded.Pages[0].Objects.size(), 1u);
    EXPECT_EQ(loaded.Pages[0].Objects[0]->Memo, m.Memo);
    EXPECT_TRUE(loaded.FileName.empty());

    // With no icon given, none is read back.
    saveGalleryEntry(*report, path("plain.nqt"), {}, std::nullopt);
    EXPECT_FALSE(readGalleryEntry(path("plain.nqt")).Icon);
}

TEST_F(DesignerFilesTest, DamagedGalleryEntriesAndDictionariesAreRefused)
{
    // Files too short or malformed for their format must throw Error instead of loading part of
    // their content.
    std::ofstream(path("bad.nqt"), std::ios::binary) << std::string("\x01\x00\x41\x00", 4);
    EXPECT_THROW(readGalleryEntry(path("bad.nqt")), Error);
    std::ofstream(path("bad.nqd"), std::ios::binary) << "hello";
    EXPECT_THROW(loadDictionaryFile(*report, path("bad.nqd")), Error);
}

TEST_F(DesignerFilesTest, ADictionaryFileReplacesTheThreeLists)
{
    report->Dictionary.Variables = {{" Group", ""}, {"Amount", "[Items.\"QTY\"] * 2"}};
    report->Dictionary.BandDatasources = {{"Rows", "nqItems"}};
    // An excluded field is an entry with an empty alias: it must come back as one.
    report->Dictionary.FieldAliases = {{"Items", "Rows"}, {"Items.QTY", ""}};
    saveDictionaryFile(*report, path("d.nqd"));
    // The file's first byte is checked to be 24.
    EXPECT_EQ(bytesOf(path("d.nqd"))[0], char(24));
    TnqReport other;
    // A stale variable in the target must be gone after loading, so loading replaces the lists and
    // does not merge them.
    other.Dictionary.Variables = {{"Stale", "1"}};
    loadDictionaryFile(other, path("d.nqd"));
    EXPECT_EQ(other.Dictionary.Variables, report->Dictionary.Variables);
    EXPECT_EQ(other.Dictionary.BandDatasources, report->Dictionary.BandDatasources);
    EXPECT_EQ(other.Dictionary.FieldAliases, report->Dictionary.FieldAliases);
}

TEST_F(DesignerFilesTest, SavingATemplateReplacesTheFileWhole)
{
    memo(1, 2, 3, 4);
    std::ofstream(path("r.nqf"), std::ios::binary) << "old";
    saveTemplateFile(*report, path("r.nqf"));
    ByteWriter expected;
    report->SaveToStream(expected);
    EXPECT_EQ(bytesOf(path("r.nqf")), expected.data());
    // A save into a folder that does not exist throws, and afterwards the folder holds only r.nqf,
    // so neither save leaves a stray file behind.
    EXPECT_THROW(saveTemplateFile(*report, path("missing/r.nqf")), Error);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}
