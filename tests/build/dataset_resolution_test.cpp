/*
 * Tests how a dataset is found from its text. ResolveDataset reads text that starts with a digit
 * as a row count and builds a counting dataset that the result owns. Other text is a component
 * name; the match ignores case, dotted paths reach global forms, and naming a component that is no
 * dataset raises. ResolveBandDataset applies the band type's rules on top of that, and
 * DefaultDataSet reads the dataset of the data band behind the active band from the global engine
 * state. The second fixture sets that state up and resets it at both ends, so cases don't leak
 * into each other.
 */
#include "engine/build/dataset_resolution.h"
#include "engine/build/report_db_dataset.h"
#include "engine/build/user_dataset.h"
#include "engine/core/engine_state.h"
#include "engine/model/band.h"
#include "engine/model/band_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "platform/client_dataset.h"

#include <gtest/gtest.h>

using namespace nq;

namespace {

// The form holds a client dataset with one row, a database dataset reading it, a user dataset
// named "05" and a plain Button1 component that is no dataset.
class Resolution : public ::testing::Test {
protected:
    Resolution()
    {
        cds = new platform::ClientDataSet(&form, "cds_ChgBody");
        cds->addField("N", platform::FieldType::Integer);
        cds->appendRow({1});
        body = new TnqDBDataSet(&form, "nqDBDataSet1");
        body->SetDataSet(cds);
        new TnqUserDataset(&form, "05");
        new platform::Component(&form, "Button1");
    }

    platform::Component form{nullptr, "fm_VelmoMvPrint"};
    platform::ClientDataSet* cds;
    TnqDBDataSet* body;
};

} // namespace

TEST_F(Resolution, CountTextMakesAnOwnedCountingDataset)
{
    // A count is virtual: `dataset` points into `owned`, so it lives only as long as this result.
    ResolvedDataset r = ResolveDataset(&form, "3");
    ASSERT_TRUE(r.isVirtual());
    EXPECT_EQ(r.dataset, r.owned.get());
    int printed = 0;
    // The cap of 10 makes a dataset that never reaches Eof fail the count of 3 instead of looping
    // forever.
    for (r.dataset->First(); !r.dataset->Eof() && printed < 10; r.dataset->Next())
        ++printed;
    EXPECT_EQ(printed, 3);

    try {
        // "3x" starts with a digit, so it is read as a count; the bad integer raises rather than
        // falling back to a name lookup.
        ResolveDataset(&form, "3x");
        FAIL() << "a count that is no integer must raise";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'3x' is not a valid integer value");
    }
}

TEST_F(Resolution, OtherTextsAreComponentNames)
{
    // Only 1..9 start a count: "05" is a name, "0" a name nobody has.
    ResolvedDataset zeroFive = ResolveDataset(&form, "05");
    EXPECT_FALSE(zeroFive.isVirtual());
    EXPECT_EQ(zeroFive.dataset, form.findComponent("05"));
    EXPECT_EQ(ResolveDataset(&form, "0").dataset, nullptr);
    EXPECT_EQ(ResolveDataset(&form, "").dataset, nullptr);
    EXPECT_EQ(ResolveDataset(&form, "nqDBDataSet9").dataset, nullptr);
    // Unknown names give null, but a component that exists and is no dataset raises.
    EXPECT_THROW(ResolveDataset(&form, "Button1"), Error);

    // A found dataset is initialised at once: its database dataset is opened.
    EXPECT_FALSE(cds->active());
    // Upper case still finds "nqDBDataSet1", and resolving it opens its client dataset; the Exit
    // below undoes that initialisation.
    ResolvedDataset found = ResolveDataset(&form, "NQDBDATASET1");
    EXPECT_EQ(found.dataset, body);
    EXPECT_TRUE(cds->active());
    found.dataset->Exit();
}

TEST_F(Resolution, DottedNamesReachGlobalFormsAndTheirComponents)
{
    // A form of kind DataModule can be reached through the first part of a dotted path, and a
    // further part walks into components nested under another component, as with Holder.
    platform::Form module("DataModule1", platform::Form::Kind::DataModule);
    auto* remote = new TnqUserDataset(&module, "nqUser1");
    auto* holder = new platform::Component(&module, "Holder");
    auto* inner = new TnqUserDataset(holder, "nqInner");

    EXPECT_EQ(FindComponentByPath(&form, "datamodule1.NQUSER1"), remote);
    EXPECT_EQ(FindComponentByPath(&form, "DataModule1.Holder.nqInner"), inner);
    EXPECT_EQ(FindComponentByPath(&form, "DataModule1.Holder.nothing"), nullptr);
    EXPECT_EQ(FindComponentByPath(&form, "NoSuchForm.nqUser1"), nullptr);
    EXPECT_EQ(FindComponentByPath(&form, "nqDBDataSet1"), body);
    EXPECT_EQ(ResolveDataset(&form, "DataModule1.nqUser1").dataset, remote);
}

TEST_F(Resolution, BandTypeDecidesWhetherTheTextIsADataset)
{
    TnqReport report(&form, "nqReport1");
    report.SetDataset(body);
    // A group header's text is never a dataset, even when it names one, and a cross band's
    // semicolon text gives none here either.
    EXPECT_EQ(ResolveBandDataset(report, btGroupHeader, "nqDBDataSet1").dataset, nullptr);
    EXPECT_EQ(ResolveBandDataset(report, btCrossData, "nqDBDataSet1;nqDBDataSet1").dataset,
              nullptr);
    EXPECT_EQ(ResolveBandDataset(report, btDetailData, "nqDBDataSet1").dataset, body);
    // Empty text on a master band falls back to the report's own dataset, but only while the
    // report type is not rtMultiple.
    EXPECT_EQ(ResolveBandDataset(report, btMasterData, "").dataset, body);
    EXPECT_EQ(ResolveBandDataset(report, btDetailData, "").dataset, nullptr);
    report.ReportType = rtMultiple;
    EXPECT_EQ(ResolveBandDataset(report, btMasterData, "").dataset, nullptr);
}

namespace {

// A page under construction with one first band of each data band type, each bound to
// its own database dataset.
class DefaultDataSetTest : public ::testing::Test {
protected:
    DefaultDataSetTest()
    {
        for (uint8_t type : {btMasterData, btDetailData, btSubDetailData, btCrossData}) {
            auto* cds = new platform::ClientDataSet(&form, "cds" + std::to_string(type));
            cds->addField("N", platform::FieldType::Integer);
            auto* ds = new TnqDBDataSet(&form, "nq" + std::to_string(type));
            ds->SetDataSet(cds);
            tables[type] = cds;
            dataBands[type].DataSet = ds;
            page.Bands[type] = &dataBands[type];
        }
        // The engine state is global, so it is reset before the active page is pointed at this
        // fixture's page.
        resetEngineState();
        engineState().ActivePage = &page;
    }
    ~DefaultDataSetTest() override { resetEngineState(); }

    platform::DbDataSet* defaultFor(uint8_t bandType)
    {
        // The band and its view live on this stack frame; ActiveBand is cleared before returning
        // so the global state keeps no pointer to them.
        TnqBandView view(bandType);
        TnqBand band;
        band.View = &view;
        engineState().ActiveBand = &band;
        platform::DbDataSet* result = DefaultDataSet();
        engineState().ActiveBand = nullptr;
        return result;
    }

    platform::Component form{nullptr, "fm"};
    TnqPage page;
    std::map<uint8_t, TnqBand> dataBands;
    std::map<uint8_t, platform::DbDataSet*> tables;
};

} // namespace

TEST_F(DefaultDataSetTest, EachBandTypeReadsItsDataBandsDataset)
{
    struct Case {
        uint8_t bandType;
        int source; // -1: none
    };
    // Title, summary, page and group bands read the master data band; each footer reads its own
    // data band; the remaining headers, overlay, column, cross header and child bands read none.
    const Case cases[] = {
        {btReportTitle, btMasterData},
        {btReportSummary, btMasterData},
        {btPageHeader, btMasterData},
        {btPageFooter, btMasterData},
        {btMasterHeader, btMasterData},
        {btMasterData, btMasterData},
        {btMasterFooter, btMasterData},
        {btGroupHeader, btMasterData},
        {btGroupFooter, btMasterData},
        {btDetailData, btDetailData},
        {btDetailFooter, btDetailData},
        {btSubDetailData, btSubDetailData},
        {btSubDetailFooter, btSubDetailData},
        {btCrossData, btCrossData},
        {btCrossFooter, btCrossData},
        {btDetailHeader, -1},
        {btSubDetailHeader, -1},
        {btOverlay, -1},
        {btColumnHeader, -1},
        {btColumnFooter, -1},
        {btCrossHeader, -1},
        {btChild, -1},
        {btNone, -1},
    };
    for (const Case& c : cases) {
        platform::DbDataSet* expected = c.source < 0 ? nullptr : tables[uint8_t(c.source)];
        EXPECT_EQ(defaultFor(c.bandType), expected) << "band type " << int(c.bandType);
    }
}

TEST_F(DefaultDataSetTest, NoneWithoutBandPageOrDatabaseDataset)
{
    EXPECT_EQ(DefaultDataSet(), nullptr); // no active band

    TnqBand placeholder; // a band without a band object counts as type none
    engineState().ActiveBand = &placeholder;
    EXPECT_EQ(DefaultDataSet(), nullptr);
    engineState().ActiveBand = nullptr;

    // A dialog page yields no dataset, even with its data bands bound.
    page.PageKind = ptDialog;
    EXPECT_EQ(defaultFor(btMasterData), nullptr);
    page.PageKind = ptReport;

    // A user dataset is not a database dataset, so the page header finds none through the master
    // band.
    TnqUserDataset counter;
    dataBands[btMasterData].DataSet = &counter;
    EXPECT_EQ(defaultFor(btPageHeader), nullptr);
    dataBands[btMasterData].DataSet = nullptr;
    EXPECT_EQ(defaultFor(btPageHeader), nullptr);
    // Without a detail data band on the page, a detail footer has nothing to read.
    page.Bands[btDetailData] = nullptr;
    EXPECT_EQ(defaultFor(btDetailFooter), nullptr);

    engineState().ActivePage = nullptr;
    EXPECT_EQ(defaultFor(btCrossData), nullptr);
}
