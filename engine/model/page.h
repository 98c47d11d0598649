#pragma once
// A design page: a report page that prints, or a dialog page shown as a window before
// the report builds. A page owns its objects, bands and other objects mixed, in z-order.

#include "engine/model/geometry.h"
#include "engine/model/object.h"
#include "engine/model/view.h"
#include "engine/printer/printer_metrics.h"

#include <array>
#include <memory>
#include <vector>

namespace nq {

class TnqBand;

class TnqPage : public TnqObject {
public:
    // A page with the paper new pages start with.
    TnqPage();
    // A page with that paper, as the printer model settles it (see ChangePaper).
    TnqPage(int32_t paperCode, int32_t paperWidth, int32_t paperHeight, int32_t paperBin,
            uint8_t orientation);
    ~TnqPage() override;

    int32_t PaperCode = 9;
    int32_t PaperWidth = 2100; // tenths of a millimetre
    int32_t PaperHeight = 2970;
    TnqRect Margins; // left, top, right, bottom in report units
    uint8_t Orientation = poPortrait;
    int32_t PaperBin = -1; // 0xFFFF: the printer's default bin
    uint16_t PrintToPrevPage = 0;
    uint16_t MarginsUsed = kWordTrue;
    int32_t Columns = 1;
    int32_t ColumnGap = 0;
    uint8_t PageKind = ptReport;
    std::string Name;
    uint8_t BorderStyle = bsDialog;
    std::string Caption = "Form";
    int32_t Color = clBtnFace;
    int32_t Left = 220; // dialog window bounds in screen pixels
    int32_t Top = 120;
    int32_t Width = 380;
    int32_t Height = 300;
    uint8_t Position = poScreenCenter;
    StringList Script; // before print (report page) or on activation (dialog page)
    bool Visible = true;
    std::vector<std::unique_ptr<TnqView>> Objects;

    // The sheet of the page's paper on the selected printer, in report units.
    TnqPrinterMetrics PrnInfo;

    // Run-time state of a report run: the first band of each band type's chain.
    std::array<TnqBand*, kBandTypeCount> Bands{};

    bool isDialog() const { return PageKind == ptDialog; }
    bool marginsUsed() const { return MarginsUsed != 0; }

    // Takes the paper every new page starts with: the printer model's start-up paper.
    void applyDefaultPaper();
    // Asks the printer model for this paper; a paper the printer does not take becomes a
    // custom size of the same width and height. The page then takes the code, size and
    // orientation the printer settled on, the bin 0xFFFF when the default bin (-1) was
    // asked for and the printer's bin otherwise, and the sheet metrics.
    void ChangePaper(int32_t paperCode, int32_t paperWidth, int32_t paperHeight, int32_t paperBin,
                     uint8_t orientation);

    // Print bounds in report units, from the margins and the printable area. While a
    // report is built the bottom edge also leaves room for the page footer band.
    int32_t leftMargin() const;
    int32_t topMargin() const;
    int32_t rightEdge() const;
    int32_t bottomEdge() const;

    // Appends an object on top of the others and returns it.
    TnqView& AddObject(std::unique_ptr<TnqView> object);
    // Frees the object at that index; throws nq::Error outside the list.
    void DeleteObject(int index);
    int IndexOfObject(const TnqView& object) const;

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    void RegisterProperties() override;
};

} // namespace nq
