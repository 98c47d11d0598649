/*
 * Checks how a typed page list becomes a page selection, how copies text is parsed, and in what
 * order pages, copies and odd or even filtering come out for printing. Two helpers turn each
 * result into a plain vector of 1-based page numbers, so every table case is one EXPECT_EQ.
 */
#include "engine/core/errors.h"
#include "engine/output/page_range.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace nq;

namespace {

// Asks Contains for each page from 1 to count, so a page named beyond count never shows: "9" with
// 5 pages gives nothing, and "4-2000000000" with 6 pages gives 4, 5, 6.
std::vector<int> selectedPages(const std::string& list, int count)
{
    const TnqPageSelection selection = TnqPageSelection::Parse(list, count);
    std::vector<int> pages;
    for (int n = 1; n <= count; ++n)
        if (selection.Contains(n))
            pages.push_back(n);
    return pages;
}

// Page numbers from 1, as the printed sequence reads to a user.
std::vector<int> printed(int count, const std::string& list, int copies, bool collate, int parity)
{
    std::vector<int> pages;
    // PrintOrder yields 0-based indices; adding 1 makes them read like the tables below.
    for (int index :
         PrintOrder(count, TnqPageSelection::Parse(list, count), copies, collate, parity))
        pages.push_back(index + 1);
    return pages;
}

} // namespace

TEST(PageList, SelectsPagesAsTyped)
{
    struct Case {
        const char* list;
        int count;
        std::vector<int> pages;
    };
    // An empty or blank list selects every page. A reversed range such as 8-3 selects none, and
    // 0-2 reaches only the pages that exist, 1 and 2.
    const Case cases[] = {
        {"1,3-5", 12, {1, 3, 4, 5}},
        {"2-", 5, {2, 3, 4, 5}},
        {"2 - 4", 5, {2, 3, 4}},
        {" 3 ,1 ", 4, {1, 3}},
        {"", 3, {1, 2, 3}},
        {"   ", 3, {1, 2, 3}},
        {"8-3", 9, {}},
        {"1-2-3", 5, {2, 3}}, // the second dash starts the range again
        {"9", 5, {}},
        {"4-2000000000", 6, {4, 5, 6}},
        {"0-2", 4, {1, 2}},
        {"+2", 4, {2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectedPages(c.list, c.count), c.pages) << '"' << c.list << '"';
    // AllPages holds only for a list that names nothing: "1-" covers all five pages yet still
    // counts as a list.
    EXPECT_TRUE(TnqPageSelection::Parse("", 5).AllPages());
    EXPECT_FALSE(TnqPageSelection::Parse("1-", 5).AllPages());
}

TEST(PageList, RejectsElementsThatAreNoIntegers)
{
    // Each list must throw Error carrying the integer message, and a list that parses is a
    // failure. A leading dash ("-3") is refused while a trailing one ("2-") is accepted, and
    // 99999999999 does not fit an int.
    for (const char* list : {"a", "1,,3", "1,", "-3", "1-x", "3--5", ",2", "99999999999"}) {
        try {
            TnqPageSelection::Parse(list, 5);
            ADD_FAILURE() << '"' << list << "\" parsed";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("is not a valid integer value"), std::string::npos)
                << e.what();
        }
    }
}

TEST(PageList, ParsesCopiesAsIntegers)
{
    // ParseInteger takes the whole text as a signed integer, with no blanks around it and nothing
    // after it.
    EXPECT_EQ(ParseInteger("12"), 12);
    EXPECT_EQ(ParseInteger("-1"), -1);
    EXPECT_THROW(ParseInteger(""), Error);
    EXPECT_THROW(ParseInteger("2x"), Error);
    EXPECT_THROW(ParseInteger(" 2"), Error);
}

TEST(PageList, WhatThePrintDialogAccepts)
{
    // Lists that print (even nothing, as 5-2 or a page beyond the last) are accepted;
    // those the print job could not parse are not.
    for (const char* list : {"", "1,3,5-12", "5-", "5-2", "1-2-3", " 2 , 4 ", "9"})
        EXPECT_TRUE(IsValidPageList(list)) << '"' << list << '"';
    for (const char* list : {"abc", "1,,3", "1,", "-3", "3--5", "1;3", "99999999999"})
        EXPECT_FALSE(IsValidPageList(list)) << '"' << list << '"';

    struct Case {
        const char* text;
        std::optional<int> copies;
    };
    const Case cases[] = {
        {"1", 1},  {" 12 ", 12}, {"999", kMaxCopies}, {"+3", 3},
        {"0", {}}, {"-2", {}},   {"1000", {}},        {"abc", {}},
        {"", {}},  {"  ", {}},   {"2 3", {}},         {"99999999999", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CopiesFromText(c.text), c.copies) << '"' << c.text << '"';
}

TEST(PrintOrder, CopiesCollationAndParity)
{
    struct Case {
        int count;
        const char* list;
        int copies;
        bool collate;
        int parity;
        std::vector<int> pages;
    };
    // Collated copies repeat the whole selection (1,3,1,3); uncollated ones repeat each page
    // (1,1,3,3). Parity filters the selected pages, so 2-4 with even parity gives 2,4 per copy,
    // and a copy count of 0 or below still prints once.
    const Case cases[] = {
        {4, "3,1", 2, true, ppAllPages, {1, 3, 1, 3}},
        {4, "3,1", 2, false, ppAllPages, {1, 1, 3, 3}},
        {5, "2-", 1, true, ppAllPages, {2, 3, 4, 5}},
        {5, "", 1, true, ppEvenPages, {2, 4}},
        {5, "", 1, true, ppOddPages, {1, 3, 5}},
        {5, "", 2, false, ppOddPages, {1, 1, 3, 3, 5, 5}},
        {5, "2-4", 2, true, ppEvenPages, {2, 4, 2, 4}},
        {5, "9", 3, true, ppAllPages, {}},
        {3, "", 0, true, ppAllPages, {1, 2, 3}},
        {3, "", -4, false, ppAllPages, {1, 2, 3}},
        {0, "", 2, true, ppAllPages, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed(c.count, c.list, c.copies, c.collate, c.parity), c.pages)
            << '"' << c.list << "\" copies " << c.copies << " collate " << c.collate << " parity "
            << c.parity;
}

TEST(PrintOrder, StopsWhenThePrinterSaysSo)
{
    std::vector<int> sent;
    // The callback returns false on its seventh page, which ends the run there and makes
    // ForEachPrintedPage return false long before a billion copies are walked.
    const bool completed = ForEachPrintedPage(5, {}, 1000000000, true, ppAllPages, [&](int index) {
        sent.push_back(index);
        return sent.size() < 7;
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(sent, (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
}
