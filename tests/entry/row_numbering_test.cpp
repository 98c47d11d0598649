/*
 * Checks how entry::numberRows fills the computed columns of a body table. bodyTable builds an
 * open table with cds_ChgBody's fields and the given data. numberRows walks it, and numbered reads
 * flag, slsum, jesum, pnum and pcount back row by row. The rules checked are: eight rows to a
 * page; running sums of SL0000 and JE0000 that restart on every page and on every run of one
 * document; a flag made of the document text plus the 0-based page index, cut to 15 characters;
 * and a page count taken from COUNT, not from the number of rows.
 */
#include "entry/chg_body_fields.h"
#include "entry/row_numbering.h"

#include <gtest/gtest.h>

using nq::Variant;
using platform::ClientDataSet;

namespace {

// count goes into COUNT, which alone decides pcount and need not match the number of rows given.
struct BodyRow {
    double docNo;
    double quantity;
    double amount;
    double count;
};

// What numbering wrote into one row.
struct Numbered {
    std::string flag;
    double slsum;
    double jesum;
    int pnum;
    int pcount;
    // Defaulted equality lets EXPECT_EQ compare whole rows, and the operator<< below prints them
    // when a comparison fails.
    friend bool operator==(const Numbered&, const Numbered&) = default;
};

std::ostream& operator<<(std::ostream& out, const Numbered& n)
{
    return out << "{" << n.flag << ", " << n.slsum << ", " << n.jesum << ", " << n.pnum << ", "
               << n.pcount << "}";
}

// A body table as cds_ChgBody holds it, filled with the given rows.
std::unique_ptr<ClientDataSet> bodyTable(const std::vector<BodyRow>& rows)
{
    auto body = std::make_unique<ClientDataSet>(nullptr, "cds_ChgBody");
    entry::defineChgBodyFields(*body);
    // Only fields of kind Data get a value slot, and each values vector follows the order of
    // dataFields.
    std::vector<std::string> dataFields;
    for (int i = 0; i < body->fieldCount(); ++i)
        if (body->field(i).kind == platform::FieldKind::Data)
            dataFields.push_back(body->field(i).name);
    // put writes v into the slot of the named field and does nothing for a name that is not a data
    // field; every other slot stays null.
    auto put = [&](std::vector<Variant>& values, const char* name, Variant v) {
        for (size_t i = 0; i < dataFields.size(); ++i)
            if (dataFields[i] == name)
                values[i] = v;
    };
    for (const BodyRow& r : rows) {
        std::vector<Variant> values(dataFields.size(), Variant::null());
        put(values, "DHAO00", r.docNo);
        put(values, "SL0000", r.quantity);
        put(values, "JE0000", r.amount);
        put(values, "COUNT", r.count);
        // SPMC00 gets a text so that the last test can check that numbering leaves it alone.
        put(values, "SPMC00", "x");
        body->appendRow(values);
    }
    body->open();
    return body;
}

std::vector<Numbered> numbered(ClientDataSet& body)
{
    std::vector<Numbered> out;
    for (body.first(); !body.eof(); body.next())
        out.push_back({body.text(body.requireField("flag")), body.value("slsum").toFloat(),
                       body.value("jesum").toFloat(), body.value("pnum").toInteger(),
                       body.value("pcount").toInteger()});
    return out;
}

// One document of n rows; row k (1-based) has quantity k and amount 10 k.
std::vector<BodyRow> document(double docNo, int n, double count)
{
    // Quantities 1..n make slsum the triangular numbers and jesum ten times them; for example, 8
    // rows end at 36 and 360.
    std::vector<BodyRow> rows;
    for (int k = 1; k <= n; ++k)
        rows.push_back({docNo, double(k), 10.0 * k, count});
    return rows;
}

} // namespace

TEST(RowNumbering, EightRowsMakeOnePageWithRunningSums)
{
    auto body = bodyTable(document(20240002, 8, 8));
    entry::numberRows(*body);
    // Numbering leaves the cursor past the last row.
    EXPECT_TRUE(body->eof());
    auto rows = numbered(*body);
    ASSERT_EQ(rows.size(), 8u);
    double sum = 0;
    for (int k = 1; k <= 8; ++k) {
        sum += k;
        EXPECT_EQ(rows[k - 1], (Numbered{"202400020", sum, 10 * sum, 1, 1})) << "row " << k;
    }
    EXPECT_EQ(rows[7].slsum, 36);
    EXPECT_EQ(rows[7].jesum, 360);
}

TEST(RowNumbering, NinthRowStartsTheSecondPage)
{
    auto body = bodyTable(document(101, 9, 9));
    entry::numberRows(*body);
    auto rows = numbered(*body);
    ASSERT_EQ(rows.size(), 9u);
    // Row 9 is page 2 of 2: its sums restart at 9 and 90, and its flag ends in 1.
    EXPECT_EQ(rows[7], (Numbered{"1010", 36, 360, 1, 2}));
    EXPECT_EQ(rows[8], (Numbered{"1011", 9, 90, 2, 2}));
}

TEST(RowNumbering, SecondDocumentStartsAfreshWithItsOwnPages)
{
    auto rows = document(7, 10, 10);
    for (auto r : document(8, 3, 3))
        rows.push_back(r);
    auto body = bodyTable(rows);
    entry::numberRows(*body);
    auto out = numbered(*body);
    ASSERT_EQ(out.size(), 13u);
    // Rows 9 and 10 of document 7 sum to 9 and 9+10=19. Document 8 then restarts at page 1, and
    // its COUNT of 3 gives a single page.
    EXPECT_EQ(out[8], (Numbered{"71", 9, 90, 2, 2}));
    EXPECT_EQ(out[9], (Numbered{"71", 19, 190, 2, 2}));
    EXPECT_EQ(out[10], (Numbered{"80", 1, 10, 1, 1}));
    EXPECT_EQ(out[11], (Numbered{"80", 3, 30, 1, 1}));
    EXPECT_EQ(out[12], (Numbered{"80", 6, 60, 1, 1}));
}

TEST(RowNumbering, SeventeenRowsFillThreePages)
{
    auto body = bodyTable(document(5, 17, 17));
    entry::numberRows(*body);
    auto out = numbered(*body);
    ASSERT_EQ(out.size(), 17u);
    EXPECT_EQ(out[7], (Numbered{"50", 36, 360, 1, 3}));
    // Page 2 sums rows 9..16: (9+16)*8/2 = 100.
    EXPECT_EQ(out[15], (Numbered{"51", 100, 1000, 2, 3})); // rows 9..16
    EXPECT_EQ(out[16], (Numbered{"52", 17, 170, 3, 3}));
}

TEST(RowNumbering, PageCountComesFromTheCountColumn)
{
    struct Case {
        double count;
        int pages;
    };
    // pcount is COUNT rounded half to even and then divided by 8, rounding up, so 17 gives 3 and 0
    // gives 0.
    const Case cases[] = {
        {0, 0},  {1, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}, {8.5, 1} /* rounds half to even: 8 */,
        {9.5, 2} /* 10 */};
    std::vector<BodyRow> rows;
    double doc = 1;
    for (const Case& c : cases)
        rows.push_back({doc++, 1, 1, c.count});
    auto body = bodyTable(rows);
    entry::numberRows(*body);
    auto out = numbered(*body);
    ASSERT_EQ(out.size(), std::size(cases));
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i].pcount, cases[i].pages) << "COUNT " << cases[i].count;
}

TEST(RowNumbering, FlagKeepsFifteenCharacters)
{
    auto rows = document(123456789012345, 1, 1);  // 15 digits: the page index is cut off
    for (auto r : document(12345678901234, 9, 9)) // 14 digits: "1" fits exactly
        rows.push_back(r);
    auto body = bodyTable(rows);
    entry::numberRows(*body);
    auto out = numbered(*body);
    EXPECT_EQ(out[0].flag, "123456789012345");
    // Row 10 is on page 2 of the 14-digit document, so its flag ends in 1 and still fits in 15
    // characters.
    EXPECT_EQ(out[1].flag, "123456789012340");
    EXPECT_EQ(out[9].flag, "123456789012341");
}

TEST(RowNumbering, DocumentTextIsTheNumbersGeneralFormat)
{
    auto rows = document(12.5, 1, 1);
    rows.push_back({20240001.0, 2, 3, 1});
    auto body = bodyTable(rows);
    entry::numberRows(*body);
    auto out = numbered(*body);
    // 12.5 formats as "12.5" and page 0 appends "0", while 20240001.0 shows no decimal part.
    EXPECT_EQ(out[0].flag, "12.50");
    EXPECT_EQ(out[1], (Numbered{"202400010", 2, 3, 1, 1}));
}

TEST(RowNumbering, RunsOfOneDocumentAreNumberedSeparately)
{
    // Rows are taken as delivered: a document that comes back later starts again.
    auto rows = document(1, 2, 3);
    // Document 2 between the two runs ends the first run, so the second run of document 1 starts
    // over with slsum 3, and its COUNT of 3 gives one page.
    rows.push_back({2, 5, 50, 1});
    rows.push_back({1, 3, 30, 3});
    auto body = bodyTable(rows);
    entry::numberRows(*body);
    auto out = numbered(*body);
    EXPECT_EQ(out[1], (Numbered{"10", 3, 30, 1, 1}));
    EXPECT_EQ(out[3], (Numbered{"10", 3, 30, 1, 1}));
}

TEST(RowNumbering, EmptyBodyNumbersNothing)
{
    auto body = bodyTable({});
    // An empty table must not throw and stays at eof with no records.
    EXPECT_NO_THROW(entry::numberRows(*body));
    EXPECT_TRUE(body->eof());
    EXPECT_EQ(body->recordCount(), 0);
}

TEST(RowNumbering, DataFieldsAreLeftAsDelivered)
{
    auto body = bodyTable(document(3, 9, 9));
    entry::numberRows(*body);
    body->first();
    body->next();
    EXPECT_EQ(body->value("SL0000").toFloat(), 2);
    EXPECT_EQ(body->value("COUNT").toFloat(), 9);
    EXPECT_EQ(body->text(body->requireField("SPMC00")), "x");
    // No edit is left pending after numbering, and the delivered fields keep their values.
    EXPECT_FALSE(body->editing());
}
