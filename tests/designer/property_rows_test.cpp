// The object viewer's rows and edits without its window: which properties several
// objects share, how values show in the designer's units, and what an edited text does to
// the objects, the page, names and undo.

#include "designer/property_rows.h"
#include "designer_fixture.h"
#include "engine/model/memo_view.h"
#include "platform/gbk_codec.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"

using namespace nq;

namespace {

// Exercises PropertyRows, which builds the object viewer's rows from a document's selection, or
// from the current page when nothing is selected, and turns a typed text into an edit. Tests call
// Rebuild after each change of selection or units, while Apply refreshes the rows itself. Apply
// converts the text, writes it to each selected object whose restrictions allow it, makes it
// undoable and reports Applied, Unchanged, Invalid or Cancelled. The chooser lists the page's
// objects and the report's pages, and the current row is remembered by name. The fixture adds
// helpers that read rows by name.
class PropertyRowsTest : public DesignerTest {
protected:
    // Row names in the order the rows hold them.
    std::vector<std::string> names(const PropertyRows& rows)
    {
        std::vector<std::string> out;
        for (const PropertyRow& r : rows.Rows())
            out.push_back(r.Name);
        return out;
    }
    // A missing row fails the test and returns a marker text, so the caller's comparison also
    // fails instead of indexing out of range.
    std::string value(const PropertyRows& rows, const char* name)
    {
        const int i = rows.IndexOf(name);
        EXPECT_GE(i, 0) << name;
        return i >= 0 ? rows.Rows()[i].Value : "<no row>";
    }
    bool hasRow(const PropertyRows& rows, const char* name) { return rows.IndexOf(name) >= 0; }
};

using Outcome = PropertyEditResult::Outcome;

} // namespace

TEST_F(PropertyRowsTest, SeveralObjectsShowOnlyWhatAllRegisterSortedWithoutNameMemoAndTag)
{
    TnqView& text = memo(10, 10, 50, 20);
    TnqView& picture = add(otPicture, 100, 10, 40, 40);
    PropertyRows rows(*doc);

    // With one memo selected, its own rows, Name among them, appear, and the caption joins the
    // name and the class.
    doc->Select(text);
    rows.Rebuild();
    EXPECT_TRUE(hasRow(rows, "Name"));
    EXPECT_TRUE(hasRow(rows, "WordWrap"));
    EXPECT_EQ(rows.ShownName(), text.Name);
    EXPECT_EQ(rows.ChooserCaption(), text.Name + ": TnqMemoView");

    // Adding a picture keeps only the properties both register, Name, Memo and Tag do not show for
    // the pair, and the remaining names are sorted with compareText.
    doc->Select(picture, true);
    rows.Rebuild();
    for (const char* shared : {"Left", "Visible", "FrameWidth", "FillColor", "Restrictions"})
        EXPECT_TRUE(hasRow(rows, shared)) << shared;
    for (const char* dropped : {"Name", "Memo", "Tag", "WordWrap", "Picture", "Font"})
        EXPECT_FALSE(hasRow(rows, dropped)) << dropped;
    // Kind 0 entries (scripts only) never show.
    EXPECT_FALSE(hasRow(rows, "Flags"));
    const std::vector<std::string> shown = names(rows);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(),
                               [](const auto& a, const auto& b) { return compareText(a, b) < 0; }));
    // With several objects there is no single name, so both texts are empty.
    EXPECT_EQ(rows.ShownName(), "");
    EXPECT_EQ(rows.ChooserCaption(), "");
}

TEST_F(PropertyRowsTest, ValuesAsTextEditorRowsInParenthesesAndDisagreementEmpty)
{
    // Enumerations show by name, booleans as False or True, a colour with a name by that name and
    // any other as $ with eight hex digits, and rows edited in a separate editor as their name in
    // parentheses, which are read-only.
    auto& text = static_cast<TnqMemoView&>(memo(10, 10, 50, 20));
    text.FillColor = 255; // clRed
    text.FrameColor = 0x123456;
    text.FrameStyle = psDot;
    text.setVisible(false);
    text.Memo = {"a", "b"};
    doc->Select(text);
    PropertyRows rows(*doc);
    rows.Rebuild();

    const struct {
        const char* row;
        std::string shown;
    } cases[] = {
        {"Name", text.Name},         {"Memo", "(Memo)"},      {"Tag", "(Tag)"},
        {"Font", "(Font)"},          {"Visible", "False"},    {"FillColor", "clRed"},
        {"FrameColor", "$00123456"}, {"FrameStyle", "psDot"}, {"Left", "10"},
        {"FrameWidth", "1"},         {"BandAlign", "baNone"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(rows, c.row), c.shown) << c.row;
    EXPECT_TRUE(rows.Rows()[rows.IndexOf("Memo")].readOnly());
    EXPECT_FALSE(rows.Rows()[rows.IndexOf("Name")].readOnly());

    // The second memo differs in Left and Visible but shares Top and FillColor: rows where the
    // objects disagree show empty, the others keep their value.
    TnqView& other = memo(20, 10, 50, 20);
    other.FillColor = 255;
    doc->Select(other, true);
    rows.Rebuild();
    EXPECT_EQ(value(rows, "Left"), "");
    EXPECT_EQ(value(rows, "Top"), "10");
    EXPECT_EQ(value(rows, "FillColor"), "clRed");
    EXPECT_EQ(value(rows, "Visible"), "");
}

TEST_F(PropertyRowsTest, TypingAValueSetsEverySelectedObjectAndUndoBringsThemBack)
{
    // Two memos and a line, each at a different Left, so the Left row starts empty.
    TnqView& a = memo(10, 0, 50, 20);
    TnqView& b = memo(20, 30, 50, 20);
    TnqView& c = add(otLine, 40, 60, 50, 0);
    doc->Select(a);
    doc->Select(b, true);
    doc->Select(c, true);
    PropertyRows rows(*doc);
    rows.Rebuild();
    ASSERT_EQ(value(rows, "Left"), "");

    // One Apply writes every selected object, refreshes the row and marks the document modified;
    // enumeration names are matched in any case, as psdash shows.
    EXPECT_EQ(rows.Apply("Left", "30").Result, Outcome::Applied);
    for (TnqView* v : {&a, &b, &c})
        EXPECT_EQ(v->Left, 30);
    EXPECT_EQ(value(rows, "Left"), "30");
    EXPECT_TRUE(doc->Modified());

    EXPECT_EQ(rows.Apply("FillColor", "clYellow").Result, Outcome::Applied);
    EXPECT_EQ(rows.Apply("FrameStyle", "psdash").Result, Outcome::Applied);
    EXPECT_EQ(rows.Apply("Visible", "False").Result, Outcome::Applied);
    for (TnqView* v : {&a, &b, &c}) {
        EXPECT_EQ(v->FillColor, 65535);
        EXPECT_EQ(v->FrameStyle, psDash);
        EXPECT_FALSE(v->isVisible());
    }

    // Each of the four applied edits is its own undo step, so four undos bring back the Lefts 10,
    // 20 and 40 and the visibility.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(a.Left, 10);
    EXPECT_EQ(b.Left, 20);
    EXPECT_EQ(c.Left, 40);
    EXPECT_TRUE(a.isVisible());
}

TEST_F(PropertyRowsTest, LengthsInTheDesignersUnit)
{
    // Width 18 and frame width 1.8: at 3.6 pixels per millimetre they show as 5.00 and 0.50, with
    // two decimals.
    TnqView& v = memo(36, 18, 18, 20);
    v.FrameWidth = 1.8f;
    doc->Select(v);
    PropertyRows rows(*doc);

    doc->Options.Units = DesignUnits::Millimetres;
    rows.Rebuild();
    EXPECT_EQ(value(rows, "Width"), "5.00");
    EXPECT_EQ(value(rows, "FrameWidth"), "0.50");
    // 10 mm × 3.6 = 36 pixels; FrameWidth is a float, so 1 mm stays 3.6 without rounding.
    EXPECT_EQ(rows.Apply("Width", "10").Result, Outcome::Applied);
    EXPECT_EQ(v.Width, 36);
    EXPECT_EQ(value(rows, "Width"), "10.00");
    EXPECT_EQ(rows.Apply("FrameWidth", "1").Result, Outcome::Applied);
    EXPECT_FLOAT_EQ(v.FrameWidth, 3.6f);

    // One inch is 25.4 mm, so 36 pixels show as 0.39 and 1 inch is 25.4 × 3.6 = 91.44, stored as
    // 91.
    doc->Options.Units = DesignUnits::Inches;
    rows.Rebuild();
    EXPECT_EQ(value(rows, "Left"), "0.39"); // 36 pixels are 10 mm
    EXPECT_EQ(rows.Apply("Left", "1").Result, Outcome::Applied);
    EXPECT_EQ(v.Left, 91); // 91.44

    // Pixels: whole numbers, four significant digits shown.
    doc->Options.Units = DesignUnits::Pixels;
    rows.Rebuild();
    EXPECT_EQ(value(rows, "Width"), "36");
    EXPECT_EQ(value(rows, "FrameWidth"), "3.6");
    // An integer length in pixels refuses a fraction with the same message as the column field and
    // keeps its value; FrameWidth, a float, takes 2.5.
    const PropertyEditResult bad = rows.Apply("Width", "12.5");
    EXPECT_EQ(bad.Result, Outcome::Invalid);
    EXPECT_EQ(bad.Message, "'12.5' is not a valid integer value");
    EXPECT_EQ(v.Width, 36);
    EXPECT_EQ(rows.Apply("FrameWidth", "2.5").Result, Outcome::Applied);
    EXPECT_FLOAT_EQ(v.FrameWidth, 2.5f);
}

TEST_F(PropertyRowsTest, TextsThatAreNoValueOfTheRowAreRefused)
{
    // Each case is a text the row's type cannot take, including a number beyond int range; every
    // one must give Invalid with a message, and none may leave an undo entry or move the object.
    TnqView& v = memo(10, 10, 50, 20);
    doc->Select(v);
    PropertyRows rows(*doc);
    rows.Rebuild();
    const struct {
        const char* row;
        const char* typed;
    } cases[] = {
        {"GapX", "two"},
        {"FillColor", "clNoSuchColour"},
        {"FrameStyle", "psWavy"},
        {"Visible", "maybe"},
        {"Left", ""},
        {"GapX", "99999999999"},
    };
    for (const auto& c : cases) {
        const PropertyEditResult r = rows.Apply(c.row, c.typed);
        EXPECT_EQ(r.Result, Outcome::Invalid) << c.row << " " << c.typed;
        EXPECT_FALSE(r.Message.empty());
    }
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_EQ(v.Left, 10);
    // Numbers stand in for names: a colour in hex, an enumeration's value.
    EXPECT_EQ(rows.Apply("FillColor", "$0000FF").Result, Outcome::Applied);
    EXPECT_EQ(v.FillColor, 255);
    // The enumeration's value 5 is read as psDouble.
    EXPECT_EQ(rows.Apply("FrameStyle", "5").Result, Outcome::Applied);
    EXPECT_EQ(v.FrameStyle, psDouble);
}

TEST_F(PropertyRowsTest, RestrictionsKeepObjectsFromTheEdit)
{
    // Each memo carries one restriction, and then all three are edited together.
    TnqView& fixedPlace = memo(10, 10, 50, 20);
    fixedPlace.Restrictions = nqrfDontMove;
    TnqView& fixedSize = memo(20, 10, 50, 20);
    fixedSize.Restrictions = nqrfDontSize;
    TnqView& locked = memo(30, 10, 50, 20);
    locked.Restrictions = nqrfDontModify;
    doc->SelectAll();
    PropertyRows rows(*doc);
    rows.Rebuild();

    // DontMove keeps Left, DontSize keeps Width and DontModify keeps GapX at 2, while each other
    // object takes the edit; the locked memo still takes Left.
    rows.Apply("Left", "100");
    rows.Apply("Width", "70");
    rows.Apply("GapX", "7");
    EXPECT_EQ(fixedPlace.Left, 10);
    EXPECT_EQ(fixedSize.Left, 100);
    EXPECT_EQ(locked.Left, 100);
    EXPECT_EQ(fixedPlace.Width, 70);
    EXPECT_EQ(fixedSize.Width, 50);
    EXPECT_EQ(fixedPlace.GapX, 7);
    EXPECT_EQ(locked.GapX, 2);

    // Nothing may take it: nothing changes and nothing is recorded.
    doc->Select(fixedPlace);
    rows.Rebuild();
    // When no selected object may change, Apply reports Unchanged and adds no undo entry.
    const size_t entries = doc->UndoList().Count();
    EXPECT_EQ(rows.Apply("Top", "50").Result, Outcome::Unchanged);
    EXPECT_EQ(doc->UndoList().Count(), entries);
    EXPECT_EQ(fixedPlace.Top, 10);
}

TEST_F(PropertyRowsTest, RenamingKeepsNamesUniqueAndFollowsChildBands)
{
    // Master and child bands, a memo on the first page and a memo on a second page whose name is
    // taken elsewhere in the report.
    auto& master = static_cast<TnqBandView&>(band(0, 40));
    auto& child = static_cast<TnqBandView&>(band(50, 40, btChild));
    master.ChildBand = child.Name;
    TnqView& text = memo(10, 100, 50, 20);
    report->Pages.Add();
    TnqView* elsewhere = report->CreateObject(report->Pages[1], otMemo);
    PropertyRows rows(*doc);

    // The name of an object on another page, and an empty name, do nothing.
    doc->Select(text);
    rows.Rebuild();
    const std::string before = text.Name;
    // A name already used anywhere in the report, even on another page or in another case, and a
    // blank name, are refused as Unchanged, and the row keeps the old name.
    EXPECT_EQ(rows.Apply("Name", elsewhere->Name).Result, Outcome::Unchanged);
    EXPECT_EQ(rows.Apply("Name", upperCase(master.Name)).Result, Outcome::Unchanged);
    EXPECT_EQ(rows.Apply("Name", " ").Result, Outcome::Unchanged);
    EXPECT_EQ(text.Name, before);
    EXPECT_EQ(value(rows, "Name"), before);

    // A child band renamed: the band that names it follows, and undo restores both.
    doc->Select(child);
    rows.Rebuild();
    // Renaming the child also rewrites master.ChildBand, and one Undo restores both.
    EXPECT_EQ(rows.Apply("Name", "Totals").Result, Outcome::Applied);
    EXPECT_EQ(child.Name, "Totals");
    EXPECT_EQ(master.ChildBand, "Totals");
    EXPECT_EQ(rows.ShownName(), "Totals");
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(master.ChildBand, child.Name);
    EXPECT_NE(child.Name, "Totals");

    // "Do not modify" keeps the name.
    child.Restrictions = nqrfDontModify;
    doc->Select(child);
    rows.Rebuild();
    EXPECT_EQ(rows.Apply("Name", "Totals").Result, Outcome::Unchanged);
    EXPECT_NE(child.Name, "Totals");
}

TEST_F(PropertyRowsTest, EnumerationsOfBandNamesKeepTheName)
{
    auto& master = static_cast<TnqBandView&>(band(0, 40));
    auto& child = static_cast<TnqBandView&>(band(50, 40, btChild));
    doc->Select(master);
    PropertyRows rows(*doc);
    rows.Rebuild();
    // The ChildBand drop-down lists only the child band, not the master itself.
    const int row = rows.IndexOf("ChildBand");
    ASSERT_GE(row, 0);
    EXPECT_EQ(PropertyRows::DropDownItems(rows.Rows()[row]), StringList{child.Name});
    EXPECT_EQ(rows.Apply("ChildBand", child.Name).Result, Outcome::Applied);
    EXPECT_EQ(master.ChildBand, child.Name);
    EXPECT_EQ(value(rows, "ChildBand"), child.Name);
    // Cleared by typing nothing.
    EXPECT_EQ(rows.Apply("ChildBand", "").Result, Outcome::Applied);
    EXPECT_EQ(master.ChildBand, "");
}

TEST_F(PropertyRowsTest, PageRowsWhenNothingIsSelected)
{
    // With nothing selected, the rows describe the current page.
    page().Margins.Left = 36;
    PropertyRows rows(*doc);
    rows.Rebuild();
    EXPECT_EQ(rows.ShownName(), "Page1");
    EXPECT_EQ(rows.ChooserCaption(), "Page1: TnqPage");
    for (const char* r : {"Type", "Size", "LeftMargin", "Orientation", "OnBeforePrint"})
        EXPECT_TRUE(hasRow(rows, r)) << r;
    EXPECT_EQ(value(rows, "Type"), "ptReport");
    EXPECT_EQ(value(rows, "OnBeforePrint"), "(OnBeforePrint)");

    // Page lengths follow the designer's unit too: 36 pixels show as 10.00 mm and a new page is
    // 210.00 mm wide.
    doc->Options.Units = DesignUnits::Millimetres;
    rows.Rebuild();
    EXPECT_EQ(value(rows, "LeftMargin"), "10.00");
    EXPECT_EQ(value(rows, "Width"), "210.00");
    // 5 mm × 3.6 gives 18 pixels.
    EXPECT_EQ(rows.Apply("TopMargin", "5").Result, Outcome::Applied);
    EXPECT_EQ(page().Margins.Top, 18);
    // The printer settles the paper again: landscape A4 turns the sheet.
    EXPECT_EQ(rows.Apply("Orientation", "poLandscape").Result, Outcome::Applied);
    EXPECT_EQ(page().Orientation, poLandscape);
    EXPECT_EQ(value(rows, "Width"), "296.94"); // 297 mm are 1069 whole pixels
}

TEST_F(PropertyRowsTest, ChangingThePageTypeAsksBeforeItDeletesTheObjects)
{
    // The scripted UI answers the question and records it; UiScope installs it for this test.
    platform::ScriptedUi ui;
    platform::UiScope scope(ui);
    memo(10, 10, 50, 20);
    band(40, 30);
    int pageChanges = 0;
    // The listener captures a local by reference, so it is disconnected before the test returns.
    const int listener = doc->OnPageChanged.Connect([&] { ++pageChanges; });
    PropertyRows rows(*doc);
    rows.Rebuild();

    // Answering No cancels: the page keeps its kind and both objects, and no page change is
    // signalled. The warning offers Yes and No, and its texts are compared in GBK, the encoding
    // the UI receives.
    ui.messageAnswers = {platform::MessageResult::No};
    EXPECT_EQ(rows.Apply("Type", "ptDialog").Result, Outcome::Cancelled);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, platform::utf8ToGbk("警告"));
    EXPECT_EQ(ui.messages[0].text, platform::utf8ToGbk("这将删除该页所有对象."));
    EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Warning);
    EXPECT_EQ(page().PageKind, ptReport);
    EXPECT_EQ(page().Objects.size(), 2u);
    EXPECT_EQ(pageChanges, 0);

    // Answering Yes deletes the objects, switches the kind, signals once and rebuilds the rows for
    // a dialog page.
    ui.messageAnswers = {platform::MessageResult::Yes};
    EXPECT_EQ(rows.Apply("Type", "ptDialog").Result, Outcome::Applied);
    EXPECT_EQ(page().PageKind, ptDialog);
    EXPECT_TRUE(page().Objects.empty());
    EXPECT_EQ(pageChanges, 1);
    // The rows are now a dialog page's, its lengths whole pixels.
    EXPECT_TRUE(hasRow(rows, "Caption"));
    EXPECT_FALSE(hasRow(rows, "LeftMargin"));
    // The deleted objects can come back.
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(page().Objects.size(), 2u);

    // An empty page changes without a question.
    page().Objects.clear();
    // Cleared so the check below sees only what this Apply shows.
    ui.messages.clear();
    EXPECT_EQ(rows.Apply("Type", "ptReport").Result, Outcome::Applied);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(page().PageKind, ptReport);
    doc->OnPageChanged.Disconnect(listener);
}

TEST_F(PropertyRowsTest, CurrentRowStaysByNameAndChooserGoesByPosition)
{
    TnqView& text = memo(10, 10, 50, 20);
    TnqView& header = band(0, 40, btPageHeader);
    header.Name = "PageHeader1"; // named like a page entry
    TnqView& picture = add(otPicture, 100, 10, 40, 40);
    report->Pages.Add();
    PropertyRows rows(*doc);

    // The current row is remembered by name: Visible exists for both memo and picture, so it stays
    // current across the switch.
    doc->Select(text);
    rows.Rebuild();
    rows.SetCurrent(rows.IndexOf("Visible"));
    doc->Select(picture);
    rows.Rebuild();
    ASSERT_NE(rows.CurrentRow(), nullptr);
    EXPECT_EQ(rows.CurrentRow()->Name, "Visible");
    // The memo has no KeepAspect row, so it shows row 0, but the remembered name still makes
    // KeepAspect current again for the picture.
    rows.SetCurrent(rows.IndexOf("KeepAspect"));
    doc->Select(text);
    rows.Rebuild();
    EXPECT_EQ(rows.Current(), 0); // no such row: the first
    doc->Select(picture);
    rows.Rebuild();
    EXPECT_EQ(rows.CurrentRow()->Name, "KeepAspect"); // until the user chooses another

    // Chooser entries are the page's objects in order, then every page; Choose goes by position,
    // so the band named like a page entry is chosen as an object, and index 3 selects the first
    // page itself and clears the selection.
    const StringList entries = rows.ChooserEntries();
    EXPECT_EQ(entries, (StringList{text.Name, header.Name, picture.Name, "Page1", "Page2"}));
    rows.Choose(1);
    EXPECT_EQ(doc->Selected(), std::vector<TnqView*>{&header});
    rows.Choose(3); // this page: nothing selected, the page's rows
    EXPECT_EQ(doc->SelectionCount(), 0);
    EXPECT_EQ(doc->CurrentPageIndex(), 0);
    rows.Choose(4);
    EXPECT_EQ(doc->CurrentPageIndex(), 1);
}

TEST(PropertyColours, NamesAndNumbers)
{
    // clNone shows as clTransparent and an unnamed colour as $ with eight hex digits. Reading
    // ignores case, trims spaces and takes a system colour as its signed decimal value; a bare
    // word with no known name is refused.
    EXPECT_EQ(colourText(clBtnFace), "clBtnFace");
    EXPECT_EQ(colourText(clNone), "clTransparent");
    EXPECT_EQ(colourText(0x808081), "$00808081");
    EXPECT_EQ(colourFromText("CLRED"), 255);
    EXPECT_EQ(colourFromText(" $00808081 "), 0x808081);
    EXPECT_EQ(colourFromText("-2147483633"), clBtnFace);
    EXPECT_FALSE(colourFromText("red"));
    // The colour drop-down holds 42 names from clWhite to clInfoBk; a boolean row offers False,
    // then True.
    PropertyRow colour{"FillColor", {}, pkColor};
    const StringList items = PropertyRows::DropDownItems(colour);
    ASSERT_EQ(items.size(), 42u);
    EXPECT_EQ(items.front(), "clWhite");
    EXPECT_EQ(items.back(), "clInfoBk");
    EXPECT_EQ(PropertyRows::DropDownItems(PropertyRow{"Visible", {}, pkBoolean}),
              (StringList{"False", "True"}));
}
