/*
 * Numbers the rows in one pass from the first row, keeping a row counter and the page sums of
 * quantity and amount. Each row is put into edit, given its values and posted by the move to the
 * next row. The counter restarts at 1 and the sums at zero when the DHAO00 text changes; the sums
 * also restart after every eighth row of a document.
 */
#include "entry/row_numbering.h"

#include <string>

namespace entry {
namespace {

double floatOf(const platform::DbDataSet& ds, int field)
{
    nq::Variant v = ds.value(field);
    // A null SL0000 or JE0000 adds nothing to the running sums.
    return v.isNull() ? 0.0 : v.toFloat();
}

// Pages a document of `count` rows fills: 16 rows give 2 pages, 17 give 3.
int pageCount(int count)
{
    return count / kRowsPerPage + (count % kRowsPerPage != 0 ? 1 : 0);
}

} // namespace

void numberRows(platform::DbDataSet& body)
{
    const int docNo = body.requireField("DHAO00");
    const int quantity = body.requireField("SL0000");
    const int amount = body.requireField("JE0000");
    const int count = body.requireField("COUNT");
    const int flag = body.requireField("flag");
    const int slsum = body.requireField("slsum");
    const int jesum = body.requireField("jesum");
    const int pnum = body.requireField("pnum");
    const int pcount = body.requireField("pcount");

    body.first();
    std::string document = body.text(docNo);
    int i = 0;
    double quantitySum = 0;
    double amountSum = 0;
    while (!body.eof()) {
        std::string rowDocument = body.text(docNo);
        // The first row matches the text read before the loop, so it takes the else branch and
        // gets i = 1.
        if (rowDocument != document) {
            document = std::move(rowDocument);
            i = 1;
            quantitySum = amountSum = 0;
        } else {
            ++i;
        }
        body.edit();
        const int page = (i - 1) / kRowsPerPage;
        quantitySum += floatOf(body, quantity);
        amountSum += floatOf(body, amount);
        body.setValue(flag, document + std::to_string(page)); // the field keeps 15 characters
        body.setValue(jesum, amountSum);
        body.setValue(slsum, quantitySum);
        body.setValue(pnum, page + 1);
        nq::Variant rows = body.value(count);
        body.setValue(pcount, pageCount(rows.isNull() ? 0 : rows.toInteger()));
        // After the eighth row of a page the sums go back to zero, so the page's first row carries
        // only its own amounts.
        if (i % kRowsPerPage == 0)
            quantitySum = amountSum = 0;
        body.next(); // posts the row
    }
}

} // namespace entry
