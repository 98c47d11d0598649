/*
 * Tests TnqVariables as an ordered name-value list: names match case-insensitively, setting an
 * existing name replaces its value in place, and indices out of range are ignored or give an empty
 * name and integer 0. Once sorted, inserts ignore the index and duplicates, and renaming moves the
 * entry.
 */
#include "engine/core/variables.h"

#include <gtest/gtest.h>

using namespace nq;

namespace {

// Puts kind and value into one string, with nothing after the space for a null, so one comparison
// checks both.
std::string describe(const Variant& v)
{
    return std::string(variantKindName(v.kind())) + " " + (v.isNull() ? std::string() : v.toText());
}

std::string names(const TnqVariables& v)
{
    std::string out;
    for (int i = 0; i < v.Count(); ++i)
        out += (i ? "," : "") + v.Name(i);
    return out;
}

} // namespace

TEST(Variables, KeepInsertionOrderAndFindNamesCaseInsensitively)
{
    TnqVariables v;
    v.SetVariable("Total", Variant(1));
    v.SetVariable("alpha", Variant("a"));
    // TOTAL matches the existing Total, so the count stays two and the name keeps its first
    // spelling.
    v.SetVariable("TOTAL", Variant(2));
    EXPECT_EQ(names(v), "Total,alpha");
    EXPECT_EQ(describe(v.GetVariable("total")), "integer 2");
    EXPECT_TRUE(v.GetVariable("missing").isNull());
    EXPECT_EQ(v.IndexOf("ALPHA"), 1);
    EXPECT_EQ(v.IndexOf("beta"), -1);

    v.Insert(1, "Mid");
    EXPECT_EQ(names(v), "Total,Mid,alpha");
    EXPECT_EQ(describe(v.Value(1)), "integer 0");
    v.SetName(1, "Renamed");
    v.SetValue(1, Variant(3.5));
    EXPECT_EQ(describe(v.GetVariable("renamed")), "float 3.5");
    v.Delete(0);
    EXPECT_EQ(names(v), "Renamed,alpha");
}

TEST(Variables, OutOfRangeAccessIsHarmless)
{
    TnqVariables v;
    v.SetVariable("a", Variant(1));
    EXPECT_EQ(v.Name(5), "");
    EXPECT_EQ(v.Name(-1), "");
    EXPECT_EQ(describe(v.Value(5)), "integer 0");
    v.SetName(5, "x");
    v.SetValue(-1, Variant(9));
    v.Delete(3);
    EXPECT_EQ(names(v), "a");
    EXPECT_EQ(describe(v.Value(0)), "integer 1");
}

TEST(Variables, SortedListsKeepOrderAndIgnoreDuplicates)
{
    TnqVariables v;
    v.SetVariable("pear", Variant(1));
    v.SetVariable("Apple", Variant(2));
    v.SetSorted(true);
    EXPECT_EQ(names(v), "Apple,pear");
    v.SetVariable("mango", Variant(3));
    v.Insert(0, "zebra");
    v.Insert(0, "APPLE");
    EXPECT_EQ(names(v), "Apple,mango,pear,zebra");
    EXPECT_EQ(describe(v.GetVariable("apple")), "integer 2");
    EXPECT_EQ(v.IndexOf("ZEBRA"), 3);
    v.SetName(0, "zz");
    // Renaming entry 0 to zz re-sorts it to the end, so mango moves up to index 0.
    EXPECT_EQ(v.IndexOf("zz"), 3);
    EXPECT_EQ(v.IndexOf("mango"), 0);
}

TEST(Variables, AssignCopiesNamesAndValues)
{
    TnqVariables a;
    a.SetVariable("x", Variant(1));
    a.SetVariable("y", Variant("s"));
    TnqVariables b;
    b.SetVariable("old", Variant(0));
    b.Assign(a);
    EXPECT_EQ(names(b), "x,y");
    // Changing a after Assign leaves b's x at 1, so b holds its own copy of the values.
    a.SetVariable("x", Variant(5));
    EXPECT_EQ(describe(b.GetVariable("x")), "integer 1");
    b.Clear();
    EXPECT_EQ(b.Count(), 0);
}
