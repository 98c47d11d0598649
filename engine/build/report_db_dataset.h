#pragma once
// A report dataset bound to a database dataset, directly or through a data-source link.
// It opens the database dataset, moves its cursor and reports its end; between Init and
// Exit it holds a bookmark of the row that was current at Init, so that a range can
// start or end there and the cursor can be put back.

#include "engine/model/report_dataset.h"
#include "platform/db_dataset.h"

#include <functional>

namespace nq {

class TnqDBDataSet : public TnqDataset {
public:
    explicit TnqDBDataSet(platform::Component* owner = nullptr, std::string name = {});

    platform::DbDataSet* DataSet() const { return dataSet_; }
    // Binding a dataset drops the data-source link.
    void SetDataSet(platform::DbDataSet* dataSet);
    platform::DbDataSource* DataSource() const { return dataSource_; }
    // Binding a data-source link drops the dataset.
    void SetDataSource(platform::DbDataSource* dataSource);

    bool OpenDataSource = true;   // Init opens the database dataset
    bool CloseDataSource = false; // Exit closes it
    std::function<void(TnqDataset& sender)> OnOpen;
    std::function<void(TnqDataset& sender)> OnClose;
    platform::Bookmark StartBookmark;
    bool EndReached = false;

    // The bound database dataset; fails with "Unable to open dataset NAME" when unbound.
    platform::DbDataSet& GetDataSet() const;

    void Init() override;
    void Exit() override;
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() override;

protected:
    void notifyRemoved(platform::Component* removed) override;

private:
    bool atStartRow(platform::DbDataSet& ds);

    platform::DbDataSet* dataSet_ = nullptr;
    platform::DbDataSource* dataSource_ = nullptr;
};

} // namespace nq
