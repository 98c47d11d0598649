/*
 * Moves a report dataset's cursor over a database dataset that is reached directly or through a
 * data-source link, and the link wins when it carries a dataset. Init opens the dataset, fires
 * OnOpen and bookmarks the current row. First, Next and Eof use that bookmark to start or end the
 * range there. Exit may put the cursor back, frees the bookmark, fires OnClose and may close the
 * dataset. Removal notices clear the pointers, so GetDataSet throws instead of reaching a freed
 * object.
 */
#include "engine/build/report_db_dataset.h"

namespace nq {

TnqDBDataSet::TnqDBDataSet(platform::Component* owner, std::string name)
    : TnqDataset(owner, std::move(name))
{
}

void TnqDBDataSet::SetDataSet(platform::DbDataSet* dataSet)
{
    if (dataSet_ && dataSet_ != dataSet)
        unwatch(dataSet_);
    dataSet_ = dataSet;
    if (dataSet_)
        watch(dataSet_);
    // This makes the two bindings exclusive: SetDataSource(nullptr) only drops the link, because
    // its branch that clears dataSet_ runs only for a non-null source.
    SetDataSource(nullptr);
}

void TnqDBDataSet::SetDataSource(platform::DbDataSource* dataSource)
{
    if (dataSource_ && dataSource_ != dataSource)
        unwatch(dataSource_);
    dataSource_ = dataSource;
    if (dataSource_) {
        watch(dataSource_);
        if (dataSet_)
            unwatch(dataSet_);
        dataSet_ = nullptr;
    }
}

void TnqDBDataSet::notifyRemoved(platform::Component* removed)
{
    if (removed == dataSet_) {
        dataSet_ = nullptr;
        // The bookmark belonged to the freed dataset: nothing is left to release.
        StartBookmark = {};
    }
    if (removed == dataSource_)
        dataSource_ = nullptr;
}

platform::DbDataSet& TnqDBDataSet::GetDataSet() const
{
    // A bound link that carries no dataset falls through to the direct binding.
    if (dataSource_ && dataSource_->dataSet())
        return *dataSource_->dataSet();
    if (dataSet_)
        return *dataSet_;
    throw platform::DatabaseError("Unable to open dataset " + name());
}

void TnqDBDataSet::Init()
{
    if (OpenDataSource)
        GetDataSet().open();
    if (OnOpen)
        OnOpen(*this);
    platform::DbDataSet& ds = GetDataSet();
    if (StartBookmark.isSet())
        ds.freeBookmark(StartBookmark); // a second Init without Exit keeps no stale bookmark
    StartBookmark = ds.bookmark();
    EndReached = false;
}

void TnqDBDataSet::Exit()
{
    if (StartBookmark.isSet()) {
        platform::DbDataSet& ds = GetDataSet();
        // The cursor goes back to the Init row only when the range began or ended there.
        if (RangeBegin == rbCurrent || RangeEnd == reCurrent)
            ds.gotoBookmark(StartBookmark);
        ds.freeBookmark(StartBookmark);
    }
    StartBookmark = {};
    if (OnClose)
        OnClose(*this);
    if (CloseDataSource)
        GetDataSet().close();
}

void TnqDBDataSet::First()
{
    platform::DbDataSet& ds = GetDataSet();
    if (RangeBegin == rbFirst)
        ds.first();
    else
        ds.gotoBookmark(StartBookmark);
    EndReached = false;
    TnqDataset::First();
}

bool TnqDBDataSet::atStartRow(platform::DbDataSet& ds)
{
    platform::Bookmark here = ds.bookmark();
    // Every call makes and frees a temporary bookmark, and a comparison of 0 means the same row.
    bool same = ds.compareBookmarks(here, StartBookmark) == 0;
    ds.freeBookmark(here);
    return same;
}

void TnqDBDataSet::Next()
{
    platform::DbDataSet& ds = GetDataSet();
    EndReached = false;
    // With reCurrent, a Next made on the Init row sets EndReached instead of moving, so the range
    // stops there.
    if (RangeEnd == reCurrent && atStartRow(ds)) {
        EndReached = true;
        return;
    }
    ds.next();
    TnqDataset::Next();
}

void TnqDBDataSet::Prior()
{
    GetDataSet().prior();
    TnqDataset::Prior();
}

bool TnqDBDataSet::Eof()
{
    bool eof = TnqDataset::Eof();
    return eof || GetDataSet().eof() || EndReached;
}

} // namespace nq
