/*
 * Creates band and text views with fixed geometry, names them and hands them to a template page,
 * which receives each one through AddObject. Both bench reports build their layouts through these
 * helpers.
 */
#pragma once
// Bands and texts of the benchmark reports, placed on a template page as an author would.

#include "engine/model/band_view.h"
#include "engine/model/memo_view.h"
#include "engine/model/page.h"

#include <cstdint>
#include <memory>

namespace bench {

// The data source, either a dataset name or a bracket expression, is stored in FormatString. The
// cast relies on the object just added being the TnqBandView created here.
inline nq::TnqBandView& addBand(nq::TnqPage& page, uint8_t type, const char* name, int32_t left,
                                int32_t top, int32_t width, int32_t height,
                                const char* dataSource = "")
{
    auto band = std::make_unique<nq::TnqBandView>(type);
    band->Name = name;
    band->Left = left;
    band->Top = top;
    band->Width = width;
    band->Height = height;
    band->FormatString = dataSource;
    return static_cast<nq::TnqBandView&>(page.AddObject(std::move(band)));
}

// A band across an A4 page's printable width.
inline nq::TnqBandView& addBand(nq::TnqPage& page, uint8_t type, const char* name, int32_t top,
                                int32_t height, const char* dataSource = "")
{
    // Left 0 with width 722 is the full width the texts use; the title, for example, runs from 36
    // to 36 + 686 = 722.
    return addBand(page, type, name, 0, top, 722, height, dataSource);
}

inline void addText(nq::TnqPage& page, const char* name, int32_t left, int32_t top, int32_t width,
                    const char* memo)
{
    auto text = std::make_unique<nq::TnqMemoView>();
    text->Name = name;
    text->Left = left;
    text->Top = top;
    text->Width = width;
    // Every text is 18 units high and holds a single line.
    text->Height = 18;
    text->Memo = {memo};
    page.AddObject(std::move(text));
}

} // namespace bench
