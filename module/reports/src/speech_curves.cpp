/*
 * Draws a score curve into the speech frame for each condition ticked in the window's speech
 * entries. The levels and scores of a condition go through speechCurveLayout, which hands back
 * steps, and each step may carry a line, a symbol or both. The steps are painted in the order
 * given, in the condition's label colour.
 */
#include "reports/curves_and_tables.h"

#include "reports/curve_layout.h"
#include "reports/page_helpers.h"
#include "reports/window_sources.h"

#include "audiogram/speech_entries.h"
#include "graphics/painting.h"
#include "graphics/seams.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "noahdata/window_binding.h"
#include "runtime/error.h"

// The speech curves on the speech frame.
namespace zam::reports {

void PrnAudCurve1(ReportPage& page) {
    logBlockCall("PrnAudCurve1");
    runBlock(page, "PrnAudCurve1_Error: ", true, [&] {
        ReportContext& ctx = reportContext();
        const audiogram::SpeechEntries& speech = windowData(ctx).speech;
        graphics::WindowSeam& graphs = windowGraphs(ctx);
        const ReportGeometry& geo = ctx.geometry;
        const SpeechFrame frame{geo.speechGraphLeft, geo.speechGraphRight, geo.speechGraphTop, geo.speechGraphBottom};
        const host::SymbolPictures& p = host::symbolPictures;
        // Looked up by the condition number k, so the order here has to follow the numbering in
        // audiogram::condition.
        const std::array<const std::string*, audiogram::condition::Count> symbols{
            &p.speechogramRight, &p.speechogramLeft, &p.speechogramBinaural, &p.speechogramUnaided};
        for (int16_t k = 0; k < audiogram::condition::Count; ++k) {
            if (!speech.spcCrvChk[k]) continue;
            const QColor colour = graphics::toQColor(graphs.speechLabelColor(k));
            std::array<int32_t, 8> levels{};
            std::array<std::string, 8> scores;
            for (int j = 0; j < audiogram::kSpeechRows; ++j) {
                levels[j] = speech.rowLevel(j);
                // Each row holds three texts and the third is the score, so row 2 reads index 8.
                scores[j] = speech.speechTxt[k][3 * j + 2];
            }
            // With symbols switched off the layout gets an empty picture name.
            const SpeechCurveLayout layout = speechCurveLayout(
                levels, scores, frame, host::audiometerSettings.showGraphSymbols ? *symbols[k] : std::string());
            if (layout.steps.empty()) continue;
            page.setDrawStyle(LineStyle::Solid);
            page.setDrawWidth(3);
            for (const CurveStep& step : layout.steps) {
                if (step.line) page.line(step.line->x1, step.line->y1, step.line->x2, step.line->y2, colour);
                if (!step.symbol) continue;
                // A picture that fails to load or paint loses just its own symbol; otherwise the
                // exception would leave the loop and drop the remaining curves.
                try {
                    if (const QImage* img = ctx.pictures.get(step.symbol->picture))
                        page.paintPictureAt(*img, step.symbol->x, step.symbol->y, step.symbol->atX,
                                            step.symbol->atY);
                } catch (...) {
                }
            }
        }
    });
}

} // namespace zam::reports
