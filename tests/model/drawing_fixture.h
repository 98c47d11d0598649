#pragma once
// Drawing objects onto a recording over a canvas of fixed character widths (10 pixels a
// byte, 20 a double-byte character), so geometry and wrapping come out exactly.

#include "engine/core/engine_state.h"
#include "model_fixture.h"
#include "platform/fixed_width_canvas.h"
#include "platform/recording_canvas.h"

#include <memory>
#include <vector>

class DrawingTest : public ModelTest {
protected:
    platform::FixedWidthCanvas reference{10};
    std::unique_ptr<platform::RecordingCanvas> canvas =
        std::make_unique<platform::RecordingCanvas>(reference, platform::Size{1000, 1000});

    static void printing() { nq::engineState().DocumentMode = nq::DocumentModeKind::Printing; }

    // The recorded calls of one kind, in order.
    template <typename Call> std::vector<Call> recorded() const
    {
        std::vector<Call> found;
        for (const platform::RecordedCall& call : canvas->recording().calls()) {
            if (const Call* c = std::get_if<Call>(&call))
                found.push_back(*c);
        }
        return found;
    }

    // The pen in force at each recorded line.
    std::vector<std::pair<platform::recorded::Line, platform::Pen>> linesWithPens() const
    {
        std::vector<std::pair<platform::recorded::Line, platform::Pen>> found;
        platform::Pen pen;
        for (const platform::RecordedCall& call : canvas->recording().calls()) {
            if (const auto* p = std::get_if<platform::recorded::SetPen>(&call))
                pen = p->pen;
            else if (const auto* l = std::get_if<platform::recorded::Line>(&call))
                found.emplace_back(*l, pen);
        }
        return found;
    }
};

inline platform::recorded::Line lineOf(int x1, int y1, int x2, int y2)
{
    return {{x1, y1}, {x2, y2}};
}
