/*
 * Tests the scripting interface of report objects: GetProperty, SetProperty and CallMethod, each
 * looked up by name without regard to case. Values are converted from any Variant. Booleans read
 * back as -1 or 0, and flag properties toggle single bits. List methods evaluate their argument
 * through the installed expression hooks, and page sizes convert between designer and paper units.
 * A second fixture links band views to run-time bands, as the band engine does. Outside printing
 * mode, properties touch only the view; in printing mode, geometry, visibility, child links,
 * conditions and dataset moves reach the run-time band.
 */
#include "engine/core/errors.h"
#include "engine/model/band_view.h"
#include "engine/model/control.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/picture_view.h"
#include "engine/model/report_dataset.h"
#include "model_fixture.h"

#include <cstdio>
#include <fstream>

using namespace nq;

namespace {

// A default Variant, which reads as null. It fills every method parameter a call does not supply.
const Variant kNone;

Variant call(TnqObject& object, std::string_view method, const Variant& p1 = kNone,
             const Variant& p2 = kNone, const Variant& p3 = kNone)
{
    // Every method takes exactly three parameters; the ones a test leaves out are null.
    return object.CallMethod(method, p1, p2, p3);
}

} // namespace

using Properties = ModelTest;

TEST_F(Properties, SettingMemoInAnyCaseReplacesTheLines)
{
    TnqMemoView memo;
    memo.Memo = {"old"};
    // Both CRLF and bare LF split lines. Reading the text back joins the lines with CRLF and adds
    // one after the last line too.
    memo.SetProperty("memo", Variant("one\r\ntwo\nthree"));
    EXPECT_EQ(memo.Memo, (StringList{"one", "two", "three"}));
    EXPECT_EQ(memo.GetProperty("Memo.Count").toInteger(), 3);
    EXPECT_EQ(memo.GetProperty("LINES.COUNT").toInteger(), 3);
    EXPECT_EQ(memo.GetProperty("MEMO").toText(), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(Properties, DataFieldIsTheFirstLineOrEmpty)
{
    TnqPictureView picture;
    // An empty picture gives an empty string, not null. Later reads return only the first line,
    // even when more lines follow.
    const Variant empty = picture.GetProperty("DATAFIELD");
    EXPECT_TRUE(empty.isString());
    EXPECT_EQ(empty.toText(), "");
    picture.SetProperty("DataField", Variant("Table1.\"photo\""));
    picture.Memo.push_back("second");
    EXPECT_EQ(picture.GetProperty("datafield").toText(), "Table1.\"photo\"");
}

TEST_F(Properties, BooleansReadAsTrueMinusOne)
{
    TnqMemoView memo;
    const Variant stretched = memo.GetProperty("STRETCHED");
    EXPECT_EQ(stretched.kind(), VariantKind::Boolean);
    // True reads as -1 and is stored in Visible as 0xFFFF. The string "True" converts the same way
    // a Boolean does.
    EXPECT_EQ(stretched.toInteger(), -1);
    EXPECT_EQ(memo.GetProperty("Visible").toInteger(), -1);
    memo.SetProperty("Visible", Variant(0));
    EXPECT_EQ(memo.Visible, 0);
    EXPECT_EQ(memo.GetProperty("Visible").toInteger(), 0);
    memo.SetProperty("VISIBLE", Variant("True"));
    EXPECT_EQ(memo.Visible, 0xFFFF);
}

TEST_F(Properties, FlagPropertiesSetAndReadTheirBit)
{
    struct Case {
        const char* name;
        uint16_t flag;
    } cases[] = {
        {"Stretched", flStretched}, {"WordWrap", flWordWrap},     {"WordBreak", flWordBreak},
        {"AutoWidth", flAutoWidth}, {"TextOnly", flTextOnly},     {"Suppress", flSuppress},
        {"HideZeros", flHideZeros}, {"Underlines", flUnderlines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TnqMemoView memo;
        memo.Flags = 0;
        // Each name sets or clears only its own bit. Starting once from 0 and once from 0xFFFF
        // shows that no other bit moves.
        memo.SetProperty(c.name, Variant(true));
        EXPECT_EQ(memo.Flags, c.flag);
        EXPECT_TRUE(memo.GetProperty(c.name).toBoolean());
        memo.Flags = 0xFFFF;
        memo.SetProperty(c.name, Variant(false));
        EXPECT_EQ(memo.Flags, 0xFFFF & ~c.flag);
        EXPECT_FALSE(memo.GetProperty(c.name).toBoolean());
    }
}

TEST_F(Properties, ViewValuesConvertFromAnyVariant)
{
    TnqMemoView memo;
    memo.SetProperty("Left", Variant("12"));
    // Text and floats convert to integers, so 3.5 becomes 4. Text that is not a number makes
    // SetProperty throw VariantError.
    memo.SetProperty("TOP", Variant(3.5));
    memo.SetProperty("FrameWidth", Variant("0.5"));
    memo.SetProperty("FrameTyp", Variant(nqftLeft | nqftTop));
    memo.SetProperty("FillColor", Variant(0xFF));
    memo.SetProperty("Tag", Variant(7));
    memo.SetProperty("BandAlign", Variant(baWidth));
    EXPECT_EQ(memo.Left, 12);
    EXPECT_EQ(memo.Top, 4);
    EXPECT_FLOAT_EQ(memo.FrameWidth, 0.5f);
    EXPECT_EQ(memo.GetProperty("FRAMEWIDTH").kind(), VariantKind::Float);
    // nqftLeft | nqftTop gives 12. A number set into Tag is stored as its text, "7".
    EXPECT_EQ(memo.GetProperty("FrameTyp").toInteger(), 12);
    EXPECT_EQ(memo.GetProperty("fillcolor").toInteger(), 0xFF);
    EXPECT_EQ(memo.Tag, "7");
    EXPECT_EQ(memo.GetProperty("BANDALIGN").toInteger(), baWidth);
    EXPECT_THROW(memo.SetProperty("Width", Variant("wide")), VariantError);
}

TEST_F(Properties, UnknownNamesDoNothingAndReadNull)
{
    TnqMemoView memo;
    memo.SetProperty("NoSuchThing", Variant(1));
    EXPECT_TRUE(memo.GetProperty("NoSuchThing").isNull());
    EXPECT_TRUE(call(memo, "NoSuchMethod").isNull());
    // Names a class does not know are ignored on set and read as null. Here that includes
    // CONDITION on a memo and Memo on a page.
    EXPECT_TRUE(memo.GetProperty("CONDITION").isNull());
    TnqPage page;
    EXPECT_TRUE(page.GetProperty("Memo").isNull());
}

TEST_F(Properties, FontPropertiesActOnTheFont)
{
    TnqMemoView memo;
    memo.SetProperty("font.name", Variant("宋体"));
    memo.SetProperty("FONT.SIZE", Variant("12"));
    memo.SetProperty("Font.Style", Variant(fsBold | fsUnderline));
    memo.SetProperty("Font.Color", Variant(0xFF));
    EXPECT_EQ(memo.Font.Name, "宋体");
    EXPECT_EQ(memo.Font.Size, 12);
    // fsBold | fsUnderline gives 6. Each Font.* name reads and writes the matching field of the
    // view's font.
    EXPECT_EQ(memo.Font.Style, 6);
    EXPECT_EQ(memo.Font.Color, 0xFF);
    EXPECT_EQ(memo.GetProperty("FONT.NAME").toText(), "宋体");
    EXPECT_EQ(memo.GetProperty("Font.Style").toInteger(), 6);
}

TEST_F(Properties, HideAndShow)
{
    TnqMemoView memo;
    call(memo, "hide");
    EXPECT_FALSE(memo.isVisible());
    call(memo, "SHOW");
    EXPECT_TRUE(memo.isVisible());
}

TEST_F(Properties, IndexMethodsAnswerOnlyForTheirList)
{
    TnqMemoView memo;
    memo.Memo = {"a", "b"};
    // The first argument names the list and the second is the index. MEMO and LINES both mean the
    // memo lines. An unknown list such as ITEMS is ignored on set and reads as null.
    call(memo, "SETINDEXPROPERTY", Variant("MEMO"), Variant(1), Variant("B"));
    call(memo, "SetIndexProperty", Variant("LINES"), Variant(0), Variant("A"));
    call(memo, "SETINDEXPROPERTY", Variant("ITEMS"), Variant(0), Variant("x"));
    EXPECT_EQ(memo.Memo, (StringList{"A", "B"}));
    EXPECT_EQ(call(memo, "GETINDEXPROPERTY", Variant("MEMO"), Variant(1)).toText(), "B");
    EXPECT_TRUE(call(memo, "GETINDEXPROPERTY", Variant("ITEMS"), Variant(1)).isNull());
    // The list holds 2 lines, so index 2 and index -1 are both out of range and raise Error.
    EXPECT_THROW(call(memo, "GETINDEXPROPERTY", Variant("MEMO"), Variant(2)), Error);
    EXPECT_THROW(call(memo, "SETINDEXPROPERTY", Variant("MEMO"), Variant(-1), Variant("x")), Error);

    // LINES belongs to text objects only.
    TnqPictureView picture;
    picture.Memo = {"field"};
    // LINES only works on text objects. On a picture it changes nothing, even though the picture
    // has lines.
    call(picture, "SETINDEXPROPERTY", Variant("LINES"), Variant(0), Variant("x"));
    EXPECT_EQ(picture.Memo, (StringList{"field"}));
}

TEST_F(Properties, ListMethodsEvaluateTheirArgument)
{
    TnqMemoView memo;
    // With no parser installed, a quoted argument loses its quotes and a doubled '' becomes one
    // quote, while 42 is kept as its text.
    call(memo, "MEMO.ADD", Variant("'first'"));
    call(memo, "Lines.Add", Variant("42"));
    call(memo, "MEMO.ADD", Variant("'it''s'"));
    EXPECT_EQ(memo.Memo, (StringList{"first", "42", "it's"}));
    EXPECT_EQ(call(memo, "MEMO.INDEXOF", Variant("'42'")).toInteger(), 1);
    EXPECT_EQ(call(memo, "LINES.INDEXOF", Variant("'missing'")).toInteger(), -1);
    // INDEXOF compares with case, so 'FIRST' does not find first.
    EXPECT_EQ(call(memo, "MEMO.INDEXOF", Variant("'FIRST'")).toInteger(), -1);
    call(memo, "MEMO.DELETE", Variant("0"));
    EXPECT_EQ(memo.Memo, (StringList{"42", "it's"}));
    EXPECT_THROW(call(memo, "MEMO.DELETE", Variant("5")), Error);
    call(memo, "lines.clear");
    EXPECT_TRUE(memo.Memo.empty());

    // Once the parser is installed, the argument is an expression.
    std::vector<std::string> evaluated;
    // The first hook evaluates expressions, so every list method now gets its result. Here it
    // returns 3 for any text. The fixture removes the hooks after the test.
    installExpressionHooks({[&](const std::string& e) {
                                evaluated.push_back(e);
                                return Variant(3);
                            },
                            {}});
    call(memo, "MEMO.ADD", Variant("1 + 2"));
    EXPECT_EQ(memo.Memo, (StringList{"3"}));
    EXPECT_EQ(evaluated, (std::vector<std::string>{"1 + 2"}));
}

TEST_F(Properties, ReportPageWidthIsInDesignerUnits)
{
    TnqPage page;
    // On report pages, designer Width is paper width times 0.36: 720 / 0.36 = 2000. A paper height
    // of 2970 reads as 1069.2, shown as 1069, and setting 100 stores 277.8 as 278.
    page.SetProperty("WIDTH", Variant(720));
    EXPECT_EQ(page.PaperWidth, 2000);
    EXPECT_EQ(page.GetProperty("Width").toInteger(), 720);
    EXPECT_EQ(page.Width, 380);
    page.PaperHeight = 2970;
    EXPECT_EQ(page.GetProperty("HEIGHT").toInteger(), 1069); // 1069.2
    page.SetProperty("Height", Variant(100));
    EXPECT_EQ(page.PaperHeight, 278); // 277.8

    page.PageKind = ptDialog;
    // Dialog pages store Width as given and leave the paper width alone.
    page.SetProperty("WIDTH", Variant(500));
    EXPECT_EQ(page.Width, 500);
    EXPECT_EQ(page.PaperWidth, 2000);
    EXPECT_EQ(page.GetProperty("Width").toInteger(), 500);
}

TEST_F(Properties, PageSettings)
{
    TnqPage page;
    EXPECT_FALSE(page.GetProperty("StretchToPrintable").toBoolean());
    page.SetProperty("StretchToPrintable", Variant(true));
    // Turning StretchToPrintable on stores 0 in MarginsUsed. The read before it gives false, so
    // the two values run opposite ways.
    EXPECT_EQ(page.MarginsUsed, 0);
    page.SetProperty("PrintToPrevPage", Variant(true));
    EXPECT_EQ(page.PrintToPrevPage, 0xFFFF);
    page.SetProperty("SIZE", Variant(8));
    page.SetProperty("LeftMargin", Variant(36));
    page.SetProperty("Caption", Variant("输入"));
    page.SetProperty("type", Variant(ptDialog));
    EXPECT_EQ(page.PaperCode, 8);
    EXPECT_EQ(page.Margins.Left, 36);
    EXPECT_EQ(page.GetProperty("LEFTMARGIN").toInteger(), 36);
    EXPECT_EQ(page.Caption, "输入");
    EXPECT_TRUE(page.isDialog());
}

TEST_F(Properties, PictureFlagsAndFiles)
{
    TnqPictureView picture;
    picture.SetProperty("Center", Variant(true));
    picture.SetProperty("KeepAspect", Variant(false));
    picture.SetProperty("BlobType", Variant(btICO));
    // A new picture already has flPictStretched set. Clearing KeepAspect and setting Center leaves
    // Stretched and Center.
    EXPECT_EQ(picture.Flags, flPictStretched | flPictCenter);
    EXPECT_EQ(picture.BlobType, btICO);
    EXPECT_TRUE(picture.GetProperty("CENTER").toBoolean());

    const std::string path = std::string(NQ_BINARY_DIR) + "/model_test_picture.bmp";
    {
        std::ofstream file(path, std::ios::binary);
        file << "BM-bitmap-bytes";
    }
    // The path is passed as an expression, hence the quotes. A .bmp file loads as a Bitmap with
    // its bytes unchanged.
    call(picture, "LoadFromFile", Variant("'" + path + "'"));
    EXPECT_EQ(picture.Picture.Kind, GraphicKind::Bitmap);
    EXPECT_EQ(picture.Picture.Data, "BM-bitmap-bytes");
    std::remove(path.c_str());
    // A missing file and an unsupported extension both throw, and each time the loaded picture
    // stays as it was.
    EXPECT_THROW(call(picture, "LOADFROMFILE", Variant("'" + path + "'")), Error);
    EXPECT_THROW(call(picture, "LOADFROMFILE", Variant("'photo.gif'")), Error);
    EXPECT_EQ(picture.Picture.Data, "BM-bitmap-bytes");
}

TEST_F(Properties, ControlVisibilityReachesThePlatformControl)
{
    class Control : public TnqControl {
    public:
        std::vector<bool> shown;
        void Draw(platform::Canvas&) override {}

    protected:
        void ShowControl(bool visible) override { shown.push_back(visible); }
    } control;
    control.SetProperty("Visible", Variant(false));
    control.SetProperty("Left", Variant(5));
    control.SetProperty("VISIBLE", Variant(true));
    // ShowControl is called once for each Visible set, in order. Setting Left never calls it.
    EXPECT_EQ(control.shown, (std::vector<bool>{false, true}));
    EXPECT_EQ(control.Left, 5);
}

namespace {

// A page with a data band and a child band, both with run-time bands, as the band
// engine leaves them while a report builds.
class BandProperties : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Each view and run-time band point at each other. Their Top and Height differ (10 and 20
        // against 100 and 40), so a test can tell which one a property reached. The data band's
        // dataset ends after 2 records.
        data = addBand(btMasterData, "MasterData1", &dataBand);
        child = addBand(btChild, "Child1", &childBand);
        engineState().ActivePage = &page;
        dataBand.DataSet = &dataset;
        dataset.RangeEnd = reCount;
        dataset.RangeEndCount = 2;
    }

    TnqBandView* addBand(uint8_t type, const char* name, TnqBand* running)
    {
        auto view = std::make_unique<TnqBandView>(type);
        view->Name = name;
        view->Top = 10;
        view->Height = 20;
        // The view's Parent is set to the run-time band here, and the band's View points back at
        // the view.
        view->Parent = running;
        running->View = view.get();
        running->Top = 100;
        running->Height = 40;
        return static_cast<TnqBandView*>(&page.AddObject(std::move(view)));
    }

    // Printing document mode is the state in which band properties start acting on run-time bands.
    void startBuilding() { engineState().DocumentMode = DocumentModeKind::Printing; }

    TnqPage page;
    TnqBand dataBand;
    TnqBand childBand;
    TnqDataset dataset;
    TnqBandView* data = nullptr;
    TnqBandView* child = nullptr;
};

} // namespace

TEST_F(BandProperties, GeometryReachesTheRunTimeBandOnlyWhileBuilding)
{
    EXPECT_EQ(data->GetProperty("TOP").toInteger(), 10);
    // Outside printing mode the set changes only the view, and the run-time band keeps its 40.
    data->SetProperty("Height", Variant(25));
    EXPECT_EQ(dataBand.Height, 40);

    startBuilding();
    EXPECT_EQ(data->GetProperty("TOP").toInteger(), 100);
    EXPECT_EQ(data->GetProperty("Height").toInteger(), 40);
    // While building, the height goes to both the run-time band and the view. Visible goes to the
    // run-time band, and the view's isVisible then follows it.
    data->SetProperty("HEIGHT", Variant(50));
    data->SetProperty("Visible", Variant(false));
    EXPECT_EQ(dataBand.Height, 50);
    EXPECT_EQ(data->Height, 50);
    EXPECT_FALSE(dataBand.Visible);
    EXPECT_FALSE(data->GetProperty("VISIBLE").toBoolean());
    EXPECT_FALSE(data->isVisible());
}

TEST_F(BandProperties, ChildBandLinksTheRunTimeChildWhileBuilding)
{
    // Outside building, only the name is stored and no run-time link is made.
    data->SetProperty("ChildBand", Variant("Child1"));
    EXPECT_EQ(data->ChildBand, "Child1");
    EXPECT_EQ(dataBand.ChildBand, nullptr);

    startBuilding();
    // The name matches Child1 without regard to case, and the text is stored as typed. Setting an
    // empty name removes the link.
    data->SetProperty("CHILDBAND", Variant("child1"));
    EXPECT_EQ(dataBand.ChildBand, &childBand);
    EXPECT_EQ(data->GetProperty("ChildBand").toText(), "child1");
    data->SetProperty("CHILDBAND", Variant(""));
    EXPECT_EQ(dataBand.ChildBand, nullptr);
}

TEST_F(BandProperties, DatasetMethodsMoveTheRunTimeDataset)
{
    startBuilding();
    call(*data, "First");
    EXPECT_FALSE(data->GetProperty("EOF").toBoolean());
    call(*data, "NEXT");
    // With a range of 2 records, two NEXT calls reach record 2 and EOF. PRIOR moves back off the
    // end.
    call(*data, "NEXT");
    EXPECT_EQ(dataset.RecNo, 2);
    EXPECT_TRUE(data->GetProperty("Eof").toBoolean());
    call(*data, "PRIOR");
    EXPECT_EQ(dataset.RecNo, 1);
    EXPECT_FALSE(data->GetProperty("EOF").toBoolean());

    // A band without a dataset has nothing to move and is at its end.
    EXPECT_TRUE(child->GetProperty("EOF").toBoolean());
    call(*child, "NEXT");
}

TEST_F(BandProperties, ConditionAndDataSourceWhileBuilding)
{
    // In design the condition is kept in FormatString. Setting a data source outside building
    // leaves FormatString as it was.
    data->SetProperty("Condition", Variant("[Table1.\"kind\"]"));
    EXPECT_EQ(data->FormatString, "[Table1.\"kind\"]");
    EXPECT_TRUE(dataBand.GroupCondition.empty());
    data->SetProperty("DataSource", Variant("nqDBDataSet1"));
    EXPECT_EQ(data->FormatString, "[Table1.\"kind\"]");

    startBuilding();
    // The second hook converts an expression. The converted text goes to GroupCondition, while
    // reading Condition still returns the raw text.
    installExpressionHooks({{}, [](const std::string& e) { return "postfix:" + e; }});
    data->SetProperty("CONDITION", Variant("A"));
    EXPECT_EQ(data->GetProperty("Condition").toText(), "A");
    EXPECT_EQ(dataBand.GroupCondition, "postfix:A");

    // While building, a data source given as "5" throws until AssignDataSource is installed. After
    // that, the hook receives the run-time band and the text.
    EXPECT_THROW(data->SetProperty("DATASOURCE", Variant("5")), Error);
    std::string assigned;
    bandHooks().AssignDataSource = [&](TnqBand& band, const std::string& source) {
        EXPECT_EQ(&band, &dataBand);
        assigned = source;
    };
    data->SetProperty("DataSource", Variant("5"));
    EXPECT_EQ(assigned, "5");
}

TEST_F(BandProperties, BandFlagsAndColumns)
{
    struct Case {
        const char* name;
        uint16_t flag;
    } cases[] = {
        {"FORMNEWPAGE", flBandFormNewPage},
        {"PrintIfSubsetEmpty", flBandPrintIfSubsetEmpty},
        {"Breaked", flBandBreaked},
        {"OnFirstPage", flBandOnFirstPage},
        {"OnLastPage", flBandOnLastPage},
        {"RepeatHeader", flBandRepeatHeader},
        {"PrintChildIfInvisible", flBandPrintChildIfInvisible},
        {"AutoAppendBlank", flBandAutoAppendBlank},
        {"Stretched", flBandStretched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data->Flags = 0;
        // Each band flag name sets only its own bit and reads back as -1.
        data->SetProperty(c.name, Variant(true));
        EXPECT_EQ(data->Flags, c.flag);
        EXPECT_EQ(data->GetProperty(c.name).toInteger(), -1);
    }
    data->SetProperty("Columns", Variant(3));
    data->SetProperty("ColumnWidth", Variant(150));
    data->SetProperty("ColumnGap", Variant(5));
    data->SetProperty("NewColumnAfter", Variant(4));
    data->SetProperty("Master", Variant("MasterData1"));
    EXPECT_EQ(data->GetProperty("COLUMNS").toInteger(), 3);
    EXPECT_EQ(data->GetProperty("COLUMNWIDTH").toInteger(), 150);
    EXPECT_EQ(data->GetProperty("COLUMNGAP").toInteger(), 5);
    EXPECT_EQ(data->GetProperty("NEWCOLUMNAFTER").toInteger(), 4);
    EXPECT_EQ(data->GetProperty("MASTER").toText(), "MasterData1");
}
