/*
 * Tests how report objects are created, numbered and named. Each view type, built directly or
 * through the type-code factory, must start with fixed defaults, take the next object ID from the
 * shared engine state, and get a name made of its stem and a number. The report also looks objects
 * up by name across all of its pages. The fixture resets the engine state before and after every
 * test, so the ID counter and the locale start fresh.
 */
#include "engine/core/locale_data.h"
#include "engine/core/string_table.h"
#include "engine/model/band_view.h"
#include "engine/model/line_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/object_factory.h"
#include "engine/model/picture_view.h"
#include "engine/model/report.h"
#include "engine/model/subreport_view.h"
#include "model_fixture.h"

using namespace nq;

using Objects = ModelTest;

TEST_F(Objects, NewTextObjectHasTheDesignDefaults)
{
    // A text view built in design takes these values in its constructor. The three flags checked
    // on the next lines are part of the 0x43 seen here.
    TnqMemoView memo;
    EXPECT_EQ(memo.Flags, 0x43);
    EXPECT_TRUE(memo.hasFlag(flStretched) && memo.hasFlag(flWordWrap) && memo.hasFlag(flHideZeros));
    EXPECT_EQ(memo.Font.Name, "Arial");
    EXPECT_EQ(memo.Font.Size, 10);
    EXPECT_EQ(memo.Font.Style, 0);
    EXPECT_EQ(memo.Font.Color, clBlack);
    EXPECT_EQ(memo.Font.Charset, kDefaultCharset);
    EXPECT_EQ(memo.GapX, 2);
    EXPECT_EQ(memo.GapY, 1);
    EXPECT_FLOAT_EQ(memo.FrameWidth, 1.0f);
    EXPECT_EQ(memo.FillColor, clNone);
    // clNone and this raw value are the same number, so either one compared against FillColor must
    // hold.
    EXPECT_EQ(memo.FillColor, 0x1FFFFFFF);
    EXPECT_EQ(memo.LineSpacing, 2);
    EXPECT_EQ(memo.CharSpacing, 0);
    EXPECT_EQ(memo.Highlight, (TnqHighlight{fsBold, 0, 0xFFFFFF}));
    // The low byte of the format code is the locale's decimal separator. The next test shows that
    // it is read when the object is built.
    EXPECT_EQ(memo.FormatCode, 512 + '.');
    EXPECT_EQ(memo.Visible, 0xFFFF);
    EXPECT_EQ(memo.RecordVersionMajor, 2);
    EXPECT_EQ(memo.RecordVersionMinor, 0);
    EXPECT_EQ(memo.DrawScaleX, 1.0);
    EXPECT_EQ(memo.DrawScaleY, 1.0);
}

TEST_F(Objects, FormatCodeFollowsTheDecimalSeparatorOfTheLocale)
{
    // Only the decimal separator differs from the base locale, so any change in FormatCode can
    // only come from that character.
    LocaleData commaLocale = LocaleData::chinesePrc();
    commaLocale.decimalSeparator = ',';
    setUserLocale(commaLocale);
    TnqMemoView memo;
    // The locale is put back before the check, yet the memo keeps the comma it saw when it was
    // constructed. A band carries no format code at all.
    setUserLocale(LocaleData::chinesePrc());
    EXPECT_EQ(memo.FormatCode, 512 + ',');
    EXPECT_EQ(TnqBandView().FormatCode, 0);
}

TEST_F(Objects, EachClassHasItsStemFlagsAndTypeCode)
{
    struct Case {
        uint8_t type;
        const char* stem;
        uint16_t flags;
        uint16_t frameTyp;
        // Bands are the only class here whose minor record version is 1, and lines are the only
        // one whose frame type is not 0 (it is nqftLeft).
        uint8_t minorVersion;
    } cases[] = {
        {otMemo, "Memo", 0x43, 0, 0},     {otPicture, "Picture", 5, 0, 0},
        {otBand, "Band", 0x30, 0, 1},     {otSubReport, "SubReport", 1, 0, 0},
        {otLine, "Line", 1, nqftLeft, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        // The factory returns an owned view whose Name is still empty. Giving it a name is the
        // report's job, as the naming tests show.
        std::unique_ptr<TnqView> view = CreateObject(c.type);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->ObjectType, c.type);
        EXPECT_EQ(view->NameStem, c.stem);
        EXPECT_EQ(view->Flags, c.flags);
        EXPECT_EQ(view->FrameTyp, c.frameTyp);
        EXPECT_EQ(view->RecordVersionMinor, c.minorVersion);
        EXPECT_TRUE(view->Name.empty());
    }
}

TEST_F(Objects, TypeCodesWithoutAClassCreateNothing)
{
    // These codes fall outside the five type codes with a class, and for them the factory returns
    // null instead of throwing.
    for (int code : {5, 6, 7, 8, 9, 11, 200, 255})
        EXPECT_EQ(CreateObject(uint8_t(code)), nullptr) << code;
}

TEST_F(Objects, EveryObjectGetsTheNextId)
{
    engineState().LastObjectId = 41;
    TnqMemoView a;
    TnqLineView b;
    EXPECT_EQ(a.ID, 42);
    EXPECT_EQ(b.ID, 43);
    EXPECT_EQ(engineState().LastObjectId, 43);
}

TEST_F(Objects, BandKeepsItsTypeInTheLowBitsOfFrameTyp)
{
    // The band type lives in the low bits of FrameTyp. btGroupHeader gives 16 here.
    TnqBandView band(btGroupHeader);
    EXPECT_EQ(band.FrameTyp, 16);
    // The 0x80 bit above the type bits must survive both the bandType read and the setBandType
    // write.
    band.FrameTyp = 0x80 | btMasterData;
    EXPECT_EQ(band.bandType(), btMasterData);
    band.setBandType(btChild);
    EXPECT_EQ(band.FrameTyp, 0x80 | btChild);
    EXPECT_EQ(band.Columns, 1);
    EXPECT_EQ(band.ColumnWidth, 200);
    EXPECT_EQ(band.ColumnGap, 20);
    EXPECT_EQ(band.NewColumnAfter, 1);
}

TEST_F(Objects, BandTypeCaptions)
{
    EXPECT_EQ(bandTypeCaption(btReportTitle), text(TextId::BandReportTitle));
    EXPECT_EQ(bandTypeCaption(btChild), text(TextId::BandChild));
    EXPECT_EQ(bandTypeCaption(btNone), text(TextId::BandNone));
    // A code with no caption of its own, such as 99, falls back to the caption of btNone.
    EXPECT_EQ(bandTypeCaption(99), text(TextId::BandNone));
}

TEST_F(Objects, NamesAreStemPlusTheSmallestFreeNumber)
{
    TnqReport report;
    TnqPage& page = report.Pages.Add();
    EXPECT_EQ(report.CreateObject(page, otMemo)->Name, "Memo1");
    EXPECT_EQ(report.CreateObject(page, otMemo)->Name, "Memo2");
    EXPECT_EQ(report.CreateObject(page, otPicture)->Name, "Picture1");
    // For type code 7 the report returns null and adds nothing to the page, so the count stays at
    // 3.
    EXPECT_EQ(report.CreateObject(page, 7), nullptr);
    EXPECT_EQ(page.Objects.size(), 3u);

    // Numbers are taken over every page, compared without case; gaps are filled.
    TnqPage& second = report.Pages.Add();
    // Now the names are MEMO4, Memo2 (on the first page) and Picture1. Memo1 is free again because
    // it was renamed, so generation fills that gap before going past 4.
    report.CreateObject(second, otMemo)->Name = "MEMO4";
    page.Objects[0]->Name = "Other";
    EXPECT_EQ(report.GenerateName("Memo"), "Memo1");
    // This memo takes Memo1. Memo2 is still taken, so the next free number is 3.
    report.CreateObject(second, otMemo);
    EXPECT_EQ(report.GenerateName("Memo"), "Memo3");
}

TEST_F(Objects, NameGenerationGivesUpAfterTenThousand)
{
    TnqReport report;
    TnqPage& page = report.Pages.Add();
    // Line1 to Line10000 fill every number the generator tries.
    for (int n = 1; n <= 10000; ++n) {
        auto line = std::make_unique<TnqLineView>();
        line->Name = "Line" + std::to_string(n);
        page.AddObject(std::move(line));
    }
    EXPECT_EQ(report.GenerateName("Line"), "");
    // The object is still created when no name is left, but its name stays empty. Other stems such
    // as Memo are not affected.
    EXPECT_EQ(report.CreateObject(page, otLine)->Name, "");
    EXPECT_EQ(report.GenerateName("Memo"), "Memo1");
}

TEST_F(Objects, FindsObjectsByNameOnEveryPage)
{
    TnqReport report;
    TnqPage& first = report.Pages.Add();
    TnqPage& second = report.Pages.Add();
    report.CreateObject(first, otMemo);
    TnqView* band = report.CreateObject(second, otBand);
    EXPECT_EQ(report.FindObject("band1"), band);
    EXPECT_EQ(report.FindObject("BAND1"), band);
    // Lookup ignores case and covers every page. An empty name matches nothing, even though
    // unnamed objects exist.
    EXPECT_EQ(report.FindObject("Memo1"), first.Objects[0].get());
    EXPECT_EQ(report.FindObject("Memo2"), nullptr);
    EXPECT_EQ(report.FindObject(""), nullptr);
}
