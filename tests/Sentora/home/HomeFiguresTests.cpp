/*
 * Checks the calculations behind the Home page's figures: the shading of the week's heat map, the
 * traffic chart's axis and curves, and the bars of the busiest apps. The heat map is followed from
 * a grid of bytes through the cell model, with its labels and change signals, to the painted
 * picture. The chart goes from rate samples through a window and an axis to path text. The
 * expected values are worked out by hand, and no page or window is needed.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>
#include <cmath>
#include <vector>

#include "home/TopApps.h"
#include "home/TrafficChart.h"
#include "home/WeekHeatMap.h"
#include "home/WeekHeatMapCells.h"
#include "home/WeekHeatMapDrawing.h"
#include "kit/Theme.h"

namespace sentora {
namespace {

using Tone = WeekHeatMap::Cell::Tone;

TEST(WeekHeatMap, PeakIsAtLeastOneAndCellsShadeByTheirShare) {
    WeekHeatMap::Grid grid{};
    // An all-zero week still has a peak of 1, so a cell's share can be divided by it.
    EXPECT_EQ(WeekHeatMap::peak(grid), 1);
    EXPECT_EQ(WeekHeatMap::cell(0, 1), (WeekHeatMap::Cell{Tone::empty, 0.05}));
    grid[3][5] = 1;
    EXPECT_EQ(WeekHeatMap::peak(grid), 1);
    EXPECT_EQ(WeekHeatMap::cell(1, 1), (WeekHeatMap::Cell{Tone::accentSoft, 1.0}));

    // Opacity is 0.2 plus 0.8 times the share of the peak: 66 of 100 gives 0.2 + 0.528 = 0.728,
    // and 1 of 100 gives 0.208. The tone changes only above a share of 0.66, which is why 66 and
    // 67 stand side by side.
    const struct {
        std::int64_t value;
        Tone tone;
        double opacity;
    } cases[] = {
        {66, Tone::accent, 0.728},  // exactly 0.66 of the peak stays the plain accent
        {67, Tone::accentSoft, 0.2 + 0.8 * 0.67},
        {100, Tone::accentSoft, 1.0},
        {1, Tone::accent, 0.208},
    };
    for (const auto& entry : cases) {
        const auto cell = WeekHeatMap::cell(entry.value, 100);
        EXPECT_EQ(cell.tone, entry.tone) << entry.value;
        EXPECT_NEAR(cell.opacity, entry.opacity, 1e-12) << entry.value;
    }
}

TEST(WeekHeatMap, TheSyntheticWeekKeepsItsFiguresExactly) {
    // The grid is indexed by weekday, with Sunday as 0, and then by hour.
    const auto week = WeekHeatMap::syntheticWeek();
    EXPECT_EQ(week[0][0], 1'440'000);    // Sunday 00:00
    EXPECT_EQ(week[1][10], 87'000'000);  // Monday 10:00
    EXPECT_EQ(week[2][7], 40'950'000);   // Tuesday 07:00
    EXPECT_EQ(week[6][23], 2'280'000);   // Saturday 23:00
    EXPECT_EQ(week[2][15], 99'000'000);  // Tuesday 15:00, the busiest
    EXPECT_EQ(WeekHeatMap::peak(week), 99'000'000);
}

// Reads the text through the model's role, the way an item view does.
QString tooltipOf(const WeekHeatMapCells& cells, int row) {
    return cells.data(cells.index(row), WeekHeatMapCells::tooltipRole).toString();
}

TEST(WeekHeatMap, HourLabelsAndTooltipsFollowTheLocale) {
    const auto utc = *tolva::Calendar::inTimeZone("UTC");
    const tolva::Date noon{1'699'790'400};  // 2023-11-12 12:00 UTC, a Sunday
    // The default locale belongs to the whole process, so it is kept here and put back at the end.
    // The checks in between are EXPECTs, which do not leave the test early and skip that step.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(WeekHeatMap::hourLabel(9, noon, utc), "09:00");
    WeekHeatMap::Grid grid{};
    // A cell's row is weekday times 24 plus hour, so Monday 23:00 is row 24 + 23 = 47. Its 1,500
    // bytes read as 1.5 kB because the units are decimal.
    grid[1][23] = 1'500;
    WeekHeatMapCells cells;
    cells.show(grid, WeekHeatMapCells::labels(noon, utc));
    EXPECT_EQ(tooltipOf(cells, 24 + 23), "Mon 23:00 \u00b7 1.5 kB");
    EXPECT_EQ(tooltipOf(cells, 0), "Sun 00:00 \u00b7 0 bytes");
    // The view asks by the pointer's cell, which can lie past the grid's edges.
    EXPECT_EQ(cells.tooltip(24 + 23), tooltipOf(cells, 24 + 23));
    // Rows run from 0 to 167. The two calls take the nearest positions outside that range, and
    // both give an empty text.
    EXPECT_EQ(cells.tooltip(-1), "");
    EXPECT_EQ(cells.tooltip(7 * 24), "");
    QLocale::setDefault(previous);
}

TEST(WeekHeatMapCells, TellTheViewOnlyOfTheCellsThatChanged) {
    const auto utc = *tolva::Calendar::inTimeZone("UTC");
    const auto labels = WeekHeatMapCells::labels(tolva::Date{1'699'790'400}, utc);
    WeekHeatMapCells cells;
    ASSERT_EQ(cells.rowCount(), 7 * 24);
    QSignalSpy changed(&cells, &QAbstractItemModel::dataChanged);
    // Takes the oldest signal off the spy and returns the first and last row it names, so a signal
    // is read once and the count drops by one.
    const auto changedRows = [&changed] {
        const auto arguments = changed.takeFirst();
        return std::pair{arguments[0].toModelIndex().row(), arguments[1].toModelIndex().row()};
    };

    WeekHeatMap::Grid grid{};
    grid[2][5] = 100;
    grid[4][1] = 30;
    cells.show(grid, labels);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changedRows(), (std::pair{0, 7 * 24 - 1}));  // new labels: every tooltip
    changed.clear();

    cells.show(grid, labels);
    EXPECT_EQ(changed.count(), 0) << "the same figures change nothing";

    // A value that keeps its look still changes its tooltip.
    grid[4][1] = 31;
    cells.show(grid, labels);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changedRows(), (std::pair{4 * 24 + 1, 4 * 24 + 1}));

    // A new peak changes the look of every busy cell.
    grid[6][0] = 1000;
    cells.show(grid, labels);
    ASSERT_EQ(changed.count(), 1);
    // One signal spans from the first changed cell, row 53, to the last, row 144. The rows between
    // them are included whether they changed or not.
    EXPECT_EQ(changedRows(), (std::pair{2 * 24 + 5, 6 * 24}));
    // Against the new peak of 1,000 the 100 bytes are a share of 0.1, which gives 0.28. Before,
    // the same value was the peak itself and fully opaque.
    EXPECT_EQ(cells.look(2 * 24 + 5), (WeekHeatMap::Cell{Tone::accent, 0.2 + 0.8 * 0.1}));
    EXPECT_EQ(cells.look(6 * 24), (WeekHeatMap::Cell{Tone::accentSoft, 1.0}));
    // A cell without traffic keeps its default look whatever the peak is.
    EXPECT_EQ(cells.look(0), WeekHeatMap::Cell{});
}

// The cells' picture: each cell in its tone where the pointer finds it, the spacing left clear.
TEST(WeekHeatMapDrawing, PaintsEachCellInItsToneWhereItLies) {
    WeekHeatMap::Grid grid{};
    grid[0][0] = 100;  // the busiest: the soft accent, opaque
    grid[3][12] = 10;  // quiet: the accent, faint
    WeekHeatMapCells cells;
    cells.show(grid, WeekHeatMapCells::labels(tolva::Date{1'699'790'400}, *tolva::Calendar::inTimeZone("UTC")));
    WeekHeatMapDrawing drawing;
    drawing.setCells(&cells);
    // 24 columns of 10 with 23 gaps of 3 make 309, and seven rows of 14 with six gaps of 3 make
    // 116. The size is chosen so that a cell comes out exactly 10 wide.
    drawing.setSize({24 * 10 + 23 * 3, 7 * 14 + 6 * 3});
    ASSERT_DOUBLE_EQ(drawing.cellWidth(), 10);
    const QImage picture = drawing.picture();
    ASSERT_EQ(picture.size(), QSize(309, 116));
    // Looks at the pixel in the middle of a cell's own rectangle, away from its edges, so the
    // picture and the pointer's geometry are checked against each other.
    const auto at = [&](int index) { return picture.pixelColor(drawing.cellRect(index).center().toPoint()); };

    EXPECT_EQ(at(0).rgb(), theme::accentSoft.rgb());
    EXPECT_EQ(at(0).alpha(), 255);
    const QColor quiet = at(3 * 24 + 12);
    // 10 of 100 is a share of 0.1, so the opacity is 0.28. The tolerances leave room for rounding
    // to whole colour steps.
    EXPECT_NEAR(quiet.alphaF(), 0.28, 0.01);
    EXPECT_NEAR(quiet.red(), theme::accent.red(), 2);
    EXPECT_NEAR(quiet.blue(), theme::accent.blue(), 2);
    const QColor empty = at(6 * 24 + 23);
    EXPECT_NEAR(empty.alphaF(), 0.05, 0.01);
    EXPECT_EQ(drawing.cellRect(6 * 24 + 23).bottomRight(), QPointF(309, 116));
    // The first cell ends at x 10 and the next begins at 13; the first row ends at y 14 and the
    // next begins at 17. Both points lie inside a gap.
    EXPECT_EQ(picture.pixelColor(11, 5).alpha(), 0) << "between the first two cells";
    EXPECT_EQ(picture.pixelColor(5, 15).alpha(), 0) << "between the first two rows";
}

// Samples one second apart, with ten times as much coming in as going out, so the two directions
// cannot be confused.
std::vector<RateSample> samples(int count) {
    std::vector<RateSample> rates;
    for (int i = 0; i < count; ++i) {
        rates.push_back({tolva::Date{1000.0 + i}, static_cast<std::uint64_t>(i * 10), static_cast<std::uint64_t>(i)});
    }
    return rates;
}

TEST(TrafficChart, ShowsTheNewest120Samples) {
    const auto many = samples(300);
    const auto shown = TrafficChart::window(many);
    ASSERT_EQ(shown.size(), 120u);
    // 300 less 120 leaves index 180 as the oldest sample shown. A shorter series, as in the last
    // check, is kept whole.
    EXPECT_EQ(shown.front().date, many[180].date);
    EXPECT_EQ(shown.back().date, many.back().date);
    EXPECT_EQ(TrafficChart::window(samples(50)).size(), 50u);
}

TEST(TrafficChart, TheAxisRunsInRoundStepsToAtLeastTheLargestValue) {
    // Without traffic the axis still reaches 1, which keeps the scale from dividing by zero.
    EXPECT_EQ(TrafficChart::axis(0), (TrafficChart::Axis{1, {0, 0.5, 1}}));
    EXPECT_EQ(TrafficChart::axis(1'000), (TrafficChart::Axis{1'000, {0, 200, 400, 600, 800, 1'000}}));
    // 1,234 takes steps of 500 and ends at 1,500, the first step at or above it. 73 takes steps of
    // 20 and ends at 80, while 1,000 is itself a step and adds no further one.
    EXPECT_EQ(TrafficChart::axis(1'234), (TrafficChart::Axis{1'500, {0, 500, 1'000, 1'500}}));
    EXPECT_EQ(TrafficChart::axis(73), (TrafficChart::Axis{80, {0, 20, 40, 60, 80}}));
}

// Every mark of one axis speaks the top mark's unit, without a needless ".0".
TEST(TrafficChart, TheMarksSpeakOneUnit) {
    using Labels = std::vector<std::string>;
    EXPECT_EQ(TrafficChart::markLabels(TrafficChart::axis(480'000).marks),
              (Labels{"0 kB/s", "100 kB/s", "200 kB/s", "300 kB/s", "400 kB/s", "500 kB/s"}));
    // The top mark is 1 MB/s, so the lower ones are written as 0.2 MB/s and not as 200 kB/s.
    EXPECT_EQ(TrafficChart::markLabels(TrafficChart::axis(1'000'000).marks),
              (Labels{"0 MB/s", "0.2 MB/s", "0.4 MB/s", "0.6 MB/s", "0.8 MB/s", "1 MB/s"}));
    EXPECT_EQ(TrafficChart::markLabels(TrafficChart::axis(73).marks),
              (Labels{"0 bytes/s", "20 bytes/s", "40 bytes/s", "60 bytes/s", "80 bytes/s"}));
}

TEST(TrafficChart, TheCurvePassesThroughEveryPointWithoutOvershootOnALine) {
    const std::vector<QPointF> line = {{0, 0}, {30, 30}, {60, 60}, {90, 90}};
    const auto pieces = TrafficChart::catmullRom(line);
    // Each piece joins two neighbouring points, so four points give three pieces.
    ASSERT_EQ(pieces.size(), 3u);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].end, line[i + 1]);
        // On a straight line every control point stays on it, between the piece's ends.
        for (const auto& control : {pieces[i].control1, pieces[i].control2}) {
            EXPECT_NEAR(control.x(), control.y(), 1e-9);
            EXPECT_GE(control.x(), line[i].x() - 1e-9);
            EXPECT_LE(control.x(), line[i + 1].x() + 1e-9);
        }
    }
    // The inner control points sit a third of the way along: the tangent is the neighbours' chord.
    EXPECT_NEAR(pieces[1].control1.x(), 40, 1e-9);
    // The middle piece runs from 30 to 60. The chord across each end's neighbours is 60 long, and
    // a sixth of it is 10, which puts the control points at 30 + 10 = 40 and 60 - 10 = 50.
    EXPECT_NEAR(pieces[1].control2.x(), 50, 1e-9);
}

TEST(TrafficChart, RepeatedPointsAndSpikesStayFinite) {
    // Repeated points at both ends have no distance between them, and the jump from 0 to 100 is
    // steep. Neither may lead to a division that gives infinity or NaN.
    const std::vector<QPointF> points = {{0, 10}, {0, 10}, {1, 0}, {2, 100}, {3, 100}, {3, 100}};
    for (const auto& piece : TrafficChart::catmullRom(points)) {
        for (const auto& point : {piece.control1, piece.control2, piece.end}) {
            EXPECT_TRUE(std::isfinite(point.x()) && std::isfinite(point.y()));
        }
    }
    // One point has no neighbour to be joined to, so there is no piece.
    EXPECT_TRUE(TrafficChart::catmullRom(std::vector<QPointF>{{1, 1}}).empty());
}

TEST(TrafficChart, GeometrySpansTheAreaAndClosesTheIncomingArea) {
    const auto rates = samples(3);  // in 0, 10, 20; out 0, 1, 2
    const auto chart = TrafficChart::geometry(rates, 100, 50);
    // The first sample has no incoming bytes, so the path has to begin at the bottom left.
    // Searching backwards from position 0 tests for exactly this beginning.
    EXPECT_EQ(chart.inArea.rfind("M 0.00 50.00 C", 0), 0u);
    // The axis tops at 20, so the last sample's 20 reaches the top right.
    EXPECT_NE(chart.inArea.find("100.00 0.00 L 100.00 50.00 L 0.00 50.00 Z"), std::string::npos);
    // The outgoing path is a line and stays open; only the incoming area is closed along the
    // bottom.
    EXPECT_EQ(chart.outLine.find('Z'), std::string::npos);
    ASSERT_FALSE(chart.marks.empty());
    // y grows downwards: the zero mark lies at the full height of 50 and the top mark at 0.
    EXPECT_DOUBLE_EQ(chart.marks.front().y, 50);
    EXPECT_DOUBLE_EQ(chart.marks.back().y, 0);
    EXPECT_TRUE(TrafficChart::geometry(samples(1), 100, 50).inArea.empty());
}

TEST(TrafficChart, AFlatSeriesIsOneStraightPieceWhateverItsLength) {
    const auto quiet = [](int count) {
        std::vector<RateSample> rates;
        for (int i = 0; i < count; ++i) rates.push_back({tolva::Date{1000.0 + i}, 0, 7});
        return TrafficChart::geometry(rates, 100, 50);
    };
    const auto chart = quiet(5);
    // Five samples and 120 give equal geometry, so a longer quiet stretch gives the view nothing
    // new to draw.
    EXPECT_EQ(chart, quiet(120));
    EXPECT_EQ(std::ranges::count(chart.outLine, 'C'), 1) << chart.outLine;
    EXPECT_EQ(std::ranges::count(chart.inArea, 'C'), 1) << chart.inArea;
}

// The key contains the byte count, so apps with different counts are different apps.
HostLists::AppSummary app(std::uint64_t bytes) {
    HostLists::AppSummary summary;
    summary.key = "path:/opt/app" + std::to_string(bytes);
    summary.bytes = bytes;
    return summary;
}

TEST(TopApps, SixRowsBarsByShareAndNeverShorterThanFourPoints) {
    std::vector<HostLists::AppSummary> apps;
    for (std::uint64_t bytes : {800u, 400u, 200u, 100u, 50u, 0u, 9'999u}) apps.push_back(app(bytes));
    const auto shown = TopApps::shown(apps);
    ASSERT_EQ(shown.size(), 6u);
    // The seventh app is not shown and does not raise the peak.
    EXPECT_EQ(TopApps::peak(shown), 800u);
    EXPECT_DOUBLE_EQ(TopApps::barWidth(800, 800, 300), 300);
    EXPECT_DOUBLE_EQ(TopApps::barWidth(400, 800, 300), 150);
    // One byte of 800 would be 0.375 wide; the bar is raised to 4 so that it stays visible.
    EXPECT_DOUBLE_EQ(TopApps::barWidth(1, 800, 300), 4);

    const std::vector<HostLists::AppSummary> idle = {app(0)};
    // With no bytes at all the peak is 1 and not 0, so the width of an idle app can still be
    // calculated.
    EXPECT_EQ(TopApps::peak(idle), 1u);
    EXPECT_DOUBLE_EQ(TopApps::barWidth(0, TopApps::peak(idle), 300), 4);
    EXPECT_EQ(TopApps::peak({}), 1u);
}

}  // namespace
}  // namespace sentora
