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
    if (master_.eof())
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
    TnqDBDataSet::Next();
    skipOthers();
}

void LinkedDBDataSet::Prior()
{
    TnqDBDataSet::Prior();
    while (!GetDataSet().bof() && !matches())
        TnqDBDataSet::Prior();
}

} // namespace nqreport
