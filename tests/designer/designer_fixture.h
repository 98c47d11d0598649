/*
 * Gives each designer test a fresh report with one page and a designer document on it, plus
 * helpers that create objects on that page with exact geometry. The engine state is reset at both
 * ends and the add-in registry is emptied, so no test sees another's leftovers. Grid alignment is
 * switched off so that geometry set by a test stays exactly as given.
 */
#pragma once
// A report with one A4 page of made-to-measure objects, and a designer document on it,
// on a clean engine state.

#include "designer/designer_document.h"
#include "engine/core/engine_state.h"
#include "engine/model/addin_registry.h"
#include "engine/model/band_view.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/model/view.h"

#include <gtest/gtest.h>
#include <memory>

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nq::resetEngineState();
        nq::addInRegistry().clear();
        report = std::make_unique<nq::TnqReport>();
        report->Pages.Add();
        doc = std::make_unique<nq::DesignerDocument>(*report);
        doc->Options.GridAlign = false;
    }
    void TearDown() override
    {
        // The document is built on the report, so it is destroyed before the report.
        doc.reset();
        report.reset();
        nq::resetEngineState();
    }

    nq::TnqPage& page() { return report->Pages[0]; }

    nq::TnqView& add(uint8_t type, int left, int top, int width, int height)
    {
        nq::TnqView* v = report->CreateObject(page(), type);
        v->Left = left;
        v->Top = top;
        v->Width = width;
        v->Height = height;
        return *v;
    }
    nq::TnqView& memo(int left, int top, int width, int height)
    {
        return add(nq::otMemo, left, top, width, height);
    }
    nq::TnqView& band(int top, int height, uint8_t type = nq::btMasterData)
    {
        // Bands are created 700 wide at the left edge, then given their band type.
        auto& b = static_cast<nq::TnqBandView&>(add(nq::otBand, 0, top, 700, height));
        b.setBandType(type);
        return b;
    }

    std::unique_ptr<nq::TnqReport> report;
    std::unique_ptr<nq::DesignerDocument> doc;
};
