#pragma once
// A detail dataset for batch runs: a report dataset over a table that walks only the
// rows whose link field equals the master table's current link field, so a detail
// band follows its master band record by record. Its end comes after the master's last
// matching row (`EndReached`), and the cursor stays on that row: a detail footer shows
// the master's own last detail, not a row of the next master.

#include "engine/build/report_db_dataset.h"

#include <string>

namespace nqreport {

class LinkedDBDataSet : public nq::TnqDBDataSet {
public:
    LinkedDBDataSet(platform::Component* owner, std::string name, std::string field,
                    const platform::DbDataSet& master, std::string masterField);

    void First() override;
    void Next() override;
    void Prior() override;

private:
    bool matches();
    void skipOthers();

    std::string field_;
    const platform::DbDataSet& master_;
    std::string masterField_;
};

} // namespace nqreport
