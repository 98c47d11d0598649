#include "tools/nqreport/linked_dataset.h"

namespace nqreport {

LinkedDBDataSet::LinkedDBDataSet(platform::Component* owner, std::string name, std::string field,
                                 const platform::DbDataSet& master, std::string masterField)
    : TnqDBDataSet(owner, std::move(name)), field_(std::move(field)), master_(master),
      masterField_(std::move(masterField))
{
}

bool LinkedDBDataSet::matches()
{
    // A master past its end stays on its last row, whose rows a footer still walks (the
    // column totals of a cross-tab); an empty master has none.
    if (!master_.active() || master_.recordCount() == 0)
        return false;
    return GetDataSet().text(GetDataSet().requireField(field_)) ==
           master_.text(master_.requireField(masterField_));
}

void LinkedDBDataSet::skipOthers()
{
    while (!Eof() && !matches())
        TnqDBDataSet::Next();
}

void LinkedDBDataSet::First()
{
    TnqDBDataSet::First();
    skipOthers();
}

void LinkedDBDataSet::Next()
{
    EndReached = false;
    platform::DbDataSet& ds = GetDataSet();
    const bool onMatch = !Eof() && matches();
    const platform::Bookmark last = onMatch ? ds.bookmark() : platform::Bookmark();
    try {
        TnqDBDataSet::Next();
        skipOthers();
    } catch (...) {
        ds.freeBookmark(last);
        throw;
    }
    if (onMatch && Eof()) {
        ds.gotoBookmark(last);
        EndReached = true;
    }
    ds.freeBookmark(last);
}

void LinkedDBDataSet::Prior()
{
    EndReached = false;
    TnqDBDataSet::Prior();
    while (!GetDataSet().bof() && !matches())
        TnqDBDataSet::Prior();
}

} // namespace nqreport
