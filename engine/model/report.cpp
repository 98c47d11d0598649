/*
 * Manages a report's lifetime, its link to a dataset, object creation and lookup across pages. The
 * destructor frees the pages before clearing the engine-wide pointers to this report. `SetDataset`
 * watches the dataset so that `notifyRemoved` can clear the pointer. `CreateObject` builds through
 * the factory, names the object with `GenerateName` and hands it to the page.
 */
#include "engine/model/report.h"

#include "engine/core/engine_state.h"
#include "engine/model/object_factory.h"
#include "engine/model/report_dataset.h"

#include <unordered_set>

namespace nq {
namespace {

constexpr int kMaxGeneratedNumber = 10000;

} // namespace

TnqReport::TnqReport(platform::Component* owner, std::string name)
    : platform::Component(owner, std::move(name))
{
}

TnqReport::~TnqReport()
{
    // Objects may look at the active report while they go.
    Pages.Clear();
    // Each engine-wide pointer is cleared only if it still refers to this report, so a report
    // being destroyed leaves no dangling pointer behind.
    EngineState& state = engineState();
    if (state.ActiveReport == this)
        state.ActiveReport = nullptr;
    if (state.OuterReport == this)
        state.OuterReport = nullptr;
}

void TnqReport::SetDataset(TnqDataset* dataset)
{
    if (dataset_ == dataset)
        return;
    // Unwatching the old dataset means its later removal no longer notifies this report.
    if (dataset_)
        unwatch(dataset_);
    dataset_ = dataset;
    if (dataset_)
        watch(dataset_);
}

void TnqReport::notifyRemoved(platform::Component* removed)
{
    // The removal of any other watched component is ignored.
    if (removed == dataset_)
        dataset_ = nullptr;
}

void TnqReport::Clear()
{
    Pages.Clear();
    Dictionary.Clear();
}

TnqView* TnqReport::CreateObject(TnqPage& page, uint8_t objectType, std::string_view className)
{
    std::unique_ptr<TnqView> view = nq::CreateObject(objectType, className);
    if (!view)
        return nullptr;
    // Named as a property, so that a text which follows the name (a new dialog control's
    // caption) takes it too.
    view->SetProperty("Name", Variant(GenerateName(view->NameStem)));
    // The page takes ownership, and the returned pointer refers to the page's copy.
    return &page.AddObject(std::move(view));
}

std::string TnqReport::GenerateName(std::string_view stem) const
{
    // Used names are upper-cased so that taken names match case-insensitively. The result keeps
    // `stem`'s own case. For example, with "Picture1" and "PICTURE2" in use, the stem "Picture"
    // gives "Picture3".
    std::unordered_set<std::string> used;
    for (const auto& page : Pages) {
        for (const auto& object : page->Objects)
            used.insert(upperCase(object->Name));
    }
    const std::string upperStem = upperCase(stem);
    for (int n = 1; n <= kMaxGeneratedNumber; ++n) {
        const std::string number = std::to_string(n);
        if (!used.contains(upperStem + number))
            return std::string(stem) + number;
    }
    return {};
}

TnqView* TnqReport::FindObject(std::string_view name) const
{
    for (const auto& page : Pages) {
        for (const auto& object : page->Objects) {
            // The first match in page order, then object order, wins.
            if (sameText(object->Name, name))
                return object.get();
        }
    }
    return nullptr;
}

} // namespace nq
