#pragma once
// The report component: design pages with their objects, the data dictionary, the
// built pages, the preview settings and the hooks a host may attach.

#include "engine/core/gbk_text.h"
#include "engine/core/variant.h"
#include "engine/model/data_dictionary.h"
#include "engine/model/enums.h"
#include "engine/model/pages.h"
#include "platform/components.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nq {

class ByteReader;
class ByteWriter;
class TnqBand;
class TnqDataset;
class ExportFilter;
class TnqEMFPages;
class TnqPreview;

class TnqReport : public platform::Component {
public:
    explicit TnqReport(platform::Component* owner = nullptr, std::string name = {});
    ~TnqReport() override;

    TnqPages Pages{this};
    // Built by the output layer, which supplies the store and its deleter.
    std::shared_ptr<TnqEMFPages> PreparedPages;
    TnqDataDictionary Dictionary;
    bool GrayedButtons = false;
    TnqReportType ReportType = rtSimple;
    std::string Title;
    bool ShowProgress = true;
    bool ModalPreview = true;
    bool ModifyPrepared = true;
    bool StoreInDFM = false;
    TnqPreview* Preview = nullptr;
    TnqPreviewButtons PreviewButtons =
        pbZoom | pbLoad | pbSave | pbPrint | pbFind | pbHelp | pbExit | pbPageSetup;
    TnqPreviewZoom InitialZoom = pzDefault;
    bool MDIPreview = false;
    int32_t DefaultCopies = 1;
    bool DefaultCollate = true;
    int16_t UseDefaultPrinter = 0; // 16-bit booleans, as stored
    int16_t TwoPass = 0;
    std::string PrinterName;
    std::string FileName;
    bool Stopped = false;
    bool Rebuildable = false; // the built pages came from a run, not from a file
    // Receives the objects of the pages while they are exported (ExportPage); not owned.
    ExportFilter* CurrentExportFilter = nullptr;

    // The dataset that repeats the whole report; cleared when that component goes away.
    TnqDataset* Dataset() const { return dataset_; }
    void SetDataset(TnqDataset* dataset);

    // Events, in the order the component publishes them.
    std::function<void()> OnBeginDoc;
    std::function<void()> OnEndDoc;
    std::function<void(int pageNo)> OnBeginPage;
    std::function<void(int pageNo)> OnEndPage;
    std::function<void(TnqBand& band)> OnBeginBand;
    std::function<void(TnqBand& band)> OnEndBand;
    std::function<void(const std::string& parName, Variant& parValue)> OnGetValue;
    std::function<void(StringList& memo, TnqView& view)> OnBeforePrint;
    std::function<void(const std::string& name, const Variant& p1, const Variant& p2,
                       const Variant& p3, Variant& val)>
        OnUserFunction;
    std::function<void(int pageNo)> OnProgress;
    std::function<void(TnqBand& band)> OnBeginColumn;
    std::function<void(int colNo, int32_t& width)> OnPrintColumn;
    std::function<void(TnqPage& page)> OnManualBuild;
    std::function<void(TnqView& view)> OnObjectClick;
    std::function<void(TnqView& view, int& cursor)> OnMouseOverObject;
    std::function<void()> OnPrintReport;

    // Frees all pages and clears the dictionary.
    void Clear();

    // Creates an object by type code (and add-in class name for otAddIn), names it and
    // appends it to `page`. Nothing for codes that create nothing; an unknown add-in
    // class throws (see CreateObject).
    TnqView* CreateObject(TnqPage& page, uint8_t objectType, std::string_view className = {});
    // `stem` followed by the smallest number from 1 that no object of the report uses
    // as its name; empty when every number up to 10000 is taken.
    std::string GenerateName(std::string_view stem) const;
    // The object of that name on any page (case-insensitive), or nullptr.
    TnqView* FindObject(std::string_view name) const;

    bool LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path);
    void LoadFromStream(ByteReader& stream);
    void SaveToStream(ByteWriter& stream);

protected:
    void notifyRemoved(platform::Component* removed) override;

private:
    TnqDataset* dataset_ = nullptr;
};

// A report that builds a list of other reports one after another.
class TnqCompositeReport : public TnqReport {
public:
    using TnqReport::TnqReport;

    std::vector<TnqReport*> ReportList;
};

} // namespace nq
