// The list control against Qt's own list widget, measured in the same run: painting after
// one-row scrolls, and filling the list as the VORP panel does and sorted; and a selection
// change with its repaint in long lists against the same in a list of 10 items.
#include "controls/morph_listbox.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

using zam::controls::MorphListBox;
using zam::controls::MorphListModel;

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::map<std::string, double> results; // per-operation seconds of the list control, by name
std::map<std::string, double> ratios;  // list control / list widget, by name

std::string levelText(int i) { return std::to_string(i - 10) + " dB HL"; }

std::vector<std::string> randomTexts(int n) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> letter('a', 'z'), length(4, 12);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        std::string t(size_t(length(rng)), ' ');
        for (char& c : t) c = char(letter(rng));
        out.push_back(std::move(t));
    }
    return out;
}

// The three sizes are painted in turn in each iteration, so that they share the machine's
// load and their ratios hold within one run.
void BM_PaintAfterScroll(benchmark::State& state) {
    const int sizes[3] = {100, 10000, 100000};
    std::vector<std::unique_ptr<MorphListBox>> lists;
    std::vector<std::unique_ptr<QListWidget>> widgets;
    for (int n : sizes) {
        auto list = std::make_unique<MorphListBox>();
        list->resize(200, 400);
        list->model().setSorted(false);
        list->model().setRedrawFlag(false);
        for (int i = 0; i < n; ++i) list->model().AddItem(levelText(i));
        list->model().setRedrawFlag(true);
        list->show();
        auto widget = std::make_unique<QListWidget>();
        widget->resize(200, 400);
        for (int i = 0; i < n; ++i) widget->addItem(QString::fromStdString(levelText(i)));
        widget->show();
        lists.push_back(std::move(list));
        widgets.push_back(std::move(widget));
    }
    QCoreApplication::processEvents();
    QImage image(200, 400, QImage::Format_ARGB32_Premultiplied);
    double ours[3] = {0, 0, 0}, theirs[3] = {0, 0, 0};
    int step = 0;
    for (auto _ : state) {
        double iteration = 0;
        for (int k = 0; k < 3; ++k) {
            // One row further from the middle each time (wrapping before the end).
            const int top = sizes[k] / 2 - 30 + (step % 30);
            auto t0 = Clock::now();
            lists[size_t(k)]->model().DisplayFrom(top);
            lists[size_t(k)]->render(&image);
            auto t1 = Clock::now();
            widgets[size_t(k)]->verticalScrollBar()->setValue(top);
            widgets[size_t(k)]->render(&image);
            auto t2 = Clock::now();
            ours[k] += seconds(t1 - t0);
            theirs[k] += seconds(t2 - t1);
            iteration += seconds(t1 - t0);
        }
        ++step;
        state.SetIterationTime(iteration);
    }
    for (int k = 0; k < 3; ++k) {
        const std::string name = "paint " + std::to_string(sizes[k]);
        results[name] = ours[k] / double(state.iterations());
        ratios[name] = ours[k] / theirs[k];
        state.counters["vs_QListWidget_" + std::to_string(sizes[k])] = ours[k] / theirs[k];
    }
    state.counters["100_vs_10000"] = ours[0] / ours[1];
    state.counters["100000_vs_10000"] = ours[2] / ours[1];
}
BENCHMARK(BM_PaintAfterScroll)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_AddItems(benchmark::State& state) {
    const bool sorted = state.range(0) != 0;
    const int n = 10000;
    const std::vector<std::string> texts = sorted ? randomTexts(n) : std::vector<std::string>{};
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            MorphListBox list;
            list.resize(200, 400);
            list.show();
            list.model().setSorted(sorted);
            list.model().Clear();
            for (int i = 0; i < n; ++i) {
                list.model().AddItem(sorted ? texts[size_t(i)] : levelText(i));
                list.model().setItemData(list.model().NewIndex(), i);
            }
            list.repaint();
        }
        auto t1 = Clock::now();
        {
            QListWidget widget;
            widget.resize(200, 400);
            widget.show();
            widget.setSortingEnabled(sorted);
            for (int i = 0; i < n; ++i) {
                auto* item = new QListWidgetItem(QString::fromStdString(sorted ? texts[size_t(i)] : levelText(i)));
                item->setData(Qt::UserRole, i);
                widget.addItem(item);
            }
            widget.repaint();
        }
        auto t2 = Clock::now();
        ours += seconds(t1 - t0);
        theirs += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    const std::string name = sorted ? "add sorted" : "add unsorted";
    results[name] = ours / double(state.iterations());
    ratios[name] = ours / theirs;
    state.counters["vs_QListWidget"] = ours / theirs;
}
BENCHMARK(BM_AddItems)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A selection change with its repaint, in single-select lists of 10, 1,000 and 100,000 items
// that each show 10 rows (the two long ones with their scroll bar, from the middle), in turn
// in each iteration. The selection is made as a host makes it, by `Selected` (argument 0) or
// by `ListIndex` (argument 1), and the widget repaints at once; every timed change is checked
// to have painted once.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void BM_SelectionChange(benchmark::State& state) {
    const bool byListIndex = state.range(0) != 0;
    const int sizes[3] = {10, 1000, 100000};
    std::unique_ptr<MorphListBox> lists[3];
    int32_t tops[3] = {0, 0, 0};
    PaintCounter counter;
    for (int k = 0; k < 3; ++k) {
        auto& list = lists[k];
        list = std::make_unique<MorphListBox>();
        MorphListModel& m = list->model();
        // Ten rows exactly: the rows' top margin and bottom slack, the border and ten pitches.
        list->resize(200, 10 + 2 * m.B() + 10 * m.rowPitch());
        m.setSorted(false);
        m.setRedrawFlag(false);
        // The rows shown hold the same texts in every list, so that each draws the same.
        for (int i = 0; i < sizes[k]; ++i) m.AddItem(levelText(i % 10));
        m.setRedrawFlag(true);
        list->show();
        m.DisplayFrom(sizes[k] / 2);
        tops[k] = m.topItem();
        list->repaint();
        if (m.visibleRows() != 10 || m.scrollBarShown() != (sizes[k] > 10)) {
            state.SkipWithError("the list does not show 10 rows");
            return;
        }
        list->installEventFilter(&counter);
    }
    QCoreApplication::processEvents();
    double total[3] = {0, 0, 0};
    int step = 0;
    counter.paints = 0;
    for (auto _ : state) {
        double iteration = 0;
        for (int k = 0; k < 3; ++k) {
            MorphListModel& m = lists[k]->model();
            const int32_t row = tops[k] + 1 + step % 2;
            auto t0 = Clock::now();
            if (byListIndex) m.setListIndex(row);
            else m.setSelected(row, true);
            lists[k]->repaint();
            auto t1 = Clock::now();
            total[k] += seconds(t1 - t0);
            iteration += seconds(t1 - t0);
        }
        ++step;
        state.SetIterationTime(iteration);
    }
    const double n = double(state.iterations());
    if (counter.paints != 3 * step) state.SkipWithError("a selection change did not paint once");
    for (auto& list : lists)
        if (list->model().ListIndex() != list->model().topItem() + 1 + (step - 1) % 2)
            state.SkipWithError("the selection did not move");
    state.counters["us_10_items"] = total[0] / n * 1e6;
    state.counters["us_1000_items"] = total[1] / n * 1e6;
    state.counters["us_100000_items"] = total[2] / n * 1e6;
    state.counters["1000_vs_10"] = total[1] / total[0];
    state.counters["100000_vs_10"] = total[2] / total[0];
    const std::string name = byListIndex ? "select by ListIndex" : "select by Selected";
    results[name] = total[2] / n;
    ratios[name + " 100000 vs 10"] = total[2] / total[0];
}
BENCHMARK(BM_SelectionChange)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nlist control against QListWidget, and selection changes against the 10-item list (same run):\n");
    for (auto& [name, r] : ratios) std::printf("  %-32s %.2f x\n", name.c_str(), r);
    if (results.count("paint 10000")) {
        const double base = results["paint 10000"];
        for (const char* n : {"paint 100", "paint 100000"})
            if (results.count(n)) std::printf("  %-14s %.2f x the 10,000-item paint\n", n, results[n] / base);
    }
    return 0;
}
