/*
 * Checks the ordered list of property descriptors that each model object registers: names with
 * kind codes, enumeration names and values, lookup that ignores case, and how band type and page
 * kind change the list. Each expected list is built by joining shared segments in order. A view's
 * list must therefore be exactly the common view entries, in sequence, followed by its own
 * entries. Comparing whole vectors means a reordered, missing or extra entry fails the test.
 */
#include "engine/model/band_view.h"
#include "engine/model/control.h"
#include "engine/model/line_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"
#include "engine/model/picture_view.h"
#include "engine/model/subreport_view.h"
#include "model_fixture.h"

#include <utility>
#include <vector>

using namespace nq;

namespace {

using Entries = std::vector<std::pair<std::string, uint32_t>>;

// Calls RegisterProperties before reading, so the result reflects a fresh registration. The
// descriptors are flattened into name/kind pairs in list order, so EXPECT_EQ compares order as
// well as content.
Entries registered(TnqObject& object)
{
    object.RegisterProperties();
    Entries entries;
    for (const TnqPropertyDescriptor& d : object.PropertyList)
        entries.emplace_back(d.Name, d.Kind);
    return entries;
}

// The kinds are the raw numbers the descriptors store in Kind. Subreports and bands leave out
// kViewFrame, while every view in this file ends its common part with kViewTail.
const Entries kViewHead = {{"Name", 257},  {"Left", 128},   {"Top", 128},
                           {"Width", 128}, {"Height", 128}, {"Flags", 0}};
const Entries kViewFrame = {{"FrameTyp", 2},    {"FrameWidth", 132}, {"FrameColor", 16},
                            {"FrameStyle", 32}, {"FillColor", 16},   {"Tag", 320},
                            {"BandAlign", 32}};
const Entries kViewTail = {{"Visible", 8}, {"Memo", 320}, {"Memo.Count", 0}, {"Restrictions", 64}};

// Appends the segments in the order given. For example, {kViewHead, kViewTail} yields the six head
// entries followed by the four tail entries, ten in all.
Entries concat(std::initializer_list<Entries> parts)
{
    Entries all;
    for (const Entries& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Draw has an empty body; the tests only need this control's property list.
class LabelControl : public TnqControl {
public:
    void Draw(platform::Canvas&) override {}
};

} // namespace

using PropertyLists = ModelTest;

TEST_F(PropertyLists, TextObjectListsViewThenTextProperties)
{
    TnqMemoView memo;
    const Entries text = {
        {"Font.Name", 0},   {"Font.Size", 0},   {"Font.Style", 0},     {"Font.Color", 0},
        {"Font", 64},       {"Alignment", 0},   {"DisplayFormat", 64}, {"Highlight", 64},
        {"LineSpacing", 2}, {"CharSpacing", 2}, {"GapX", 2},           {"GapY", 2},
        {"Stretched", 8},   {"WordWrap", 8},    {"WordBreak", 8},      {"AutoWidth", 8},
        {"TextOnly", 8},    {"Suppress", 8},    {"HideZeros", 8},      {"Lines.Count", 0},
        {"Underlines", 8},
    };
    // Text properties come only after all three common view segments, including the dotted Font.*
    // entries before the Font entry itself.
    EXPECT_EQ(registered(memo), concat({kViewHead, kViewFrame, kViewTail, text}));
}

TEST_F(PropertyLists, PictureLineAndSubReportLists)
{
    TnqPictureView picture;
    const Entries pictureOwn = {{"Picture", 64},   {"Stretched", 8},  {"Center", 8},
                                {"KeepAspect", 8}, {"DataField", 64}, {"BlobType", 32}};
    EXPECT_EQ(registered(picture), concat({kViewHead, kViewFrame, kViewTail, pictureOwn}));

    TnqLineView line;
    // A line view adds just Stretched after the common segments.
    EXPECT_EQ(registered(line), concat({kViewHead, kViewFrame, kViewTail, {{"Stretched", 8}}}));

    TnqSubReportView subReport;
    // A subreport keeps the head and tail segments but registers no frame entries and nothing of
    // its own.
    EXPECT_EQ(registered(subReport), concat({kViewHead, kViewTail}));
}

TEST_F(PropertyLists, EnumerationsCarryTheirNamesAndValues)
{
    TnqPictureView picture;
    picture.RegisterProperties();
    // Lookup in lower case still finds FrameStyle. Its values come out as 0 to 5, numbered in name
    // order.
    const TnqPropertyDescriptor* frameStyle = picture.PropertyList.Find("framestyle");
    ASSERT_NE(frameStyle, nullptr);
    EXPECT_EQ(frameStyle->EnumNames,
              (StringList{"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psDouble"}));
    EXPECT_EQ(frameStyle->EnumValues, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    const TnqPropertyDescriptor* blobType = picture.PropertyList.Find("BLOBTYPE");
    ASSERT_NE(blobType, nullptr);
    EXPECT_EQ(blobType->EnumNames, (StringList{"btBMP", "btJPG", "btICO", "btWMF"}));
    // Font.Name is registered only by the text view, so a picture view's lookup returns nullptr
    // instead of throwing.
    EXPECT_EQ(picture.PropertyList.Find("Font.Name"), nullptr);
}

TEST_F(PropertyLists, LookupTakesTheFirstMatchIgnoringCase)
{
    TnqPictureView picture;
    picture.RegisterProperties();
    // Picture views register Stretched with kind 8 in the list above, and here that kind equals
    // pkBoolean.
    const TnqPropertyDescriptor* stretched = picture.PropertyList.Find("STRETCHED");
    ASSERT_NE(stretched, nullptr);
    EXPECT_EQ(stretched->Kind, pkBoolean);
    EXPECT_EQ(picture.PropertyList.Find("Nothing"), nullptr);

    TnqPropertyList list;
    list.AddProperty("Same", pkInteger);
    list.AddProperty("SAME", pkString);
    // Two names that differ only in case are both kept. Find returns the first one added, so the
    // kind is pkInteger, not pkString.
    EXPECT_EQ(list.Find("same")->Kind, pkInteger);
}

TEST_F(PropertyLists, RegisteringAgainStartsFromAnEmptyList)
{
    TnqLineView line;
    line.RegisterProperties();
    const size_t once = line.PropertyList.size();
    line.RegisterProperties();
    // The size stays the same because registration starts from an empty list; appending again
    // would double it.
    EXPECT_EQ(line.PropertyList.size(), once);
}

TEST_F(PropertyLists, EnumerationTextIsSplitAtSemicolons)
{
    TnqPropertyList list;
    // Explicit values pair with the names in order: bsDialog gets 3 and bsSizeable gets 2. Without
    // values, "a;b;c" is numbered 0, 1, 2. Empty text yields no names at all, not one empty name.
    list.AddEnumProperty("BorderStyle", "bsDialog;bsSizeable", {3, 2});
    list.AddEnumProperty("Counted", "a;b;c");
    list.AddEnumProperty("Empty", "");
    EXPECT_EQ(list[0].EnumNames, (StringList{"bsDialog", "bsSizeable"}));
    EXPECT_EQ(list[0].EnumValues, (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(list[0].Kind, pkEnum);
    EXPECT_EQ(list[1].EnumValues, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(list[2].EnumNames.empty());
}

TEST_F(PropertyLists, BandListsDependOnTheBandType)
{
    TnqPage page;
    // The page is made active before bands are added and registered; the ChildBand and Master
    // choices checked below name bands on this page.
    engineState().ActivePage = &page;
    auto addBand = [&](uint8_t type, const char* name) {
        auto band = std::make_unique<TnqBandView>(type);
        band->Name = name;
        // AddObject takes ownership of the band and returns a reference to the stored object,
        // which is cast back to a band view for the checks.
        return static_cast<TnqBandView*>(&page.AddObject(std::move(band)));
    };
    TnqBandView* data = addBand(btMasterData, "MasterData1");
    addBand(btChild, "Child1");
    addBand(btChild, "Child2");
    TnqBandView* group = addBand(btGroupHeader, "GroupHeader1");
    TnqBandView* footer = addBand(btPageFooter, "PageFooter1");

    const Entries dataOwn = {{"ChildBand", 32},    {"PrintChildIfInvisible", 8}, {"Stretched", 8},
                             {"FormNewPage", 8},   {"PrintIfSubsetEmpty", 8},    {"Breaked", 8},
                             {"DataSource", 64},   {"AutoAppendBlank", 8},       {"Columns", 2},
                             {"ColumnWidth", 128}, {"ColumnGap", 128},           {"EOF", 0}};
    EXPECT_EQ(registered(*data), concat({kViewHead, kViewTail, dataOwn}));
    // The ChildBand choices are the child bands in the order they were added. MasterData1,
    // GroupHeader1 and PageFooter1 are not offered.
    EXPECT_EQ(data->PropertyList.Find("ChildBand")->EnumNames, (StringList{"Child1", "Child2"}));

    const Entries groupOwn = {
        {"ChildBand", 32}, {"PrintChildIfInvisible", 8}, {"Stretched", 8}, {"FormNewPage", 8},
        {"Breaked", 8},    {"RepeatHeader", 8},          {"Condition", 1}, {"Master", 32}};
    EXPECT_EQ(registered(*group), concat({kViewHead, kViewTail, groupOwn}));
    // Master offers only the master data band, not the child, group or footer bands.
    EXPECT_EQ(group->PropertyList.Find("Master")->EnumNames, (StringList{"MasterData1"}));

    const Entries footerOwn = {{"ChildBand", 32},
                               {"PrintChildIfInvisible", 8},
                               {"Stretched", 8},
                               {"OnFirstPage", 8},
                               {"OnLastPage", 8}};
    // A page footer has no data-source or column entries; it gets OnFirstPage and OnLastPage after
    // the shared band entries.
    EXPECT_EQ(registered(*footer), concat({kViewHead, kViewTail, footerOwn}));
}

TEST_F(PropertyLists, ControlsListOnlyTheirOwnEntries)
{
    LabelControl label;
    // A visual control registers only Name, the four bounds, Visible and Restrictions, with no
    // frame entries, Flags or Memo.
    EXPECT_EQ(registered(label), (Entries{{"Name", 257},
                                          {"Left", 128},
                                          {"Top", 128},
                                          {"Width", 128},
                                          {"Height", 128},
                                          {"Visible", 8},
                                          {"Restrictions", 64}}));
    // A local non-visual control registers just Name and Restrictions.
    class Hidden : public TnqNonVisualControl {
    public:
        void Draw(platform::Canvas&) override {}
    } hidden;
    EXPECT_EQ(registered(hidden), (Entries{{"Name", 257}, {"Restrictions", 64}}));
}

TEST_F(PropertyLists, PageListsDependOnThePageKind)
{
    TnqPage page;
    std::vector<std::string> reportNames, dialogNames;
    for (const auto& [name, kind] : registered(page))
        reportNames.push_back(name);
    // Because registered() re-registers, the second list holds only dialog entries and none left
    // over from the report kind.
    page.PageKind = ptDialog;
    for (const auto& [name, kind] : registered(page))
        dialogNames.push_back(name);
    EXPECT_EQ(reportNames,
              (std::vector<std::string>{"Type", "Visible", "Size", "Width", "Height", "LeftMargin",
                                        "TopMargin", "RightMargin", "BottomMargin", "Orientation",
                                        "PrintToPrevPage", "StretchToPrintable", "Columns",
                                        "ColumnGap", "OnBeforePrint"}));
    EXPECT_EQ(dialogNames, (std::vector<std::string>{"Type", "Visible", "BorderStyle", "Caption",
                                                     "Color", "Left", "Top", "Width", "Height",
                                                     "Position", "OnActivate"}));
    // Dialog enumerations carry explicit values in name order, not values counted from 0.
    EXPECT_EQ(page.PropertyList.Find("BorderStyle")->EnumValues, (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(page.PropertyList.Find("Position")->EnumValues, (std::vector<int32_t>{0, 4}));
}
