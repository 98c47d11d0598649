#pragma once
// What every offscreen test of the designer's windows stands on: one QApplication for the
// whole process, the ui and settings services the windows read and write, and a measuring
// canvas over Qt's fonts, on a clean engine state; all put back after each test.

#include "engine/core/engine_state.h"
#include "engine/printer/printer_model.h"
#include "platform/measuring_canvas.h"
#include "platform/qt/qt_canvas.h"
#include "platform/qt/qt_fonts.h"
#include "platform/scripted_ui.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "tests/platform/widget_application.h"

#include <QApplication>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

inline QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class DesignerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApplication();
        nq::resetEngineState();
        previous = platform::installServices({&ui, &settings, nullptr});
        measuring = platform::QtCanvas::createMeasuring();
        previousMeasuring = platform::installMeasuringCanvas(measuring.get());
    }
    void TearDown() override
    {
        platform::installMeasuringCanvas(previousMeasuring);
        nq::stopPrinterModel();
        platform::installServices(previous);
        nq::resetEngineState();
    }

    platform::ScriptedUi ui;
    platform::MemorySettings settings;
    platform::Services previous;
    std::unique_ptr<platform::QtCanvas> measuring;
    platform::Canvas* previousMeasuring = nullptr;
};
