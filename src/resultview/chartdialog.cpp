// ChartDialog: the choices beside the chart, and its pictures.
#include "chartdialog.h"

#include "engine/engineerror.h"
#include "engine/sql/queryresult.h"
#include "platform/modalrun.h"
#include "platform/prompter.h"
#include "platform/useraction.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QValueAxis>

namespace resultview {

// The dialog keeps a reference to the result, not a copy, and redraw reads the rows from it again
// at each change. The result must therefore outlive the dialog.
ChartDialog::ChartDialog(const engine::sql::QueryResult& result, QWidget* parent)
    : QDialog(parent),
      result_(result),
      kind_(new QComboBox(this)),
      category_(new QComboBox(this)),
      values_(new QListWidget(this)),
      view_(new QChartView(this))
{
    setObjectName(QStringLiteral("ChartDialog"));
    setWindowTitle(QStringLiteral("Chart the rows"));
    kind_->setObjectName(QStringLiteral("ChartKind"));
    kind_->addItem(QStringLiteral("Bars"), int(Kind::Bars));
    kind_->addItem(QStringLiteral("Lines"), int(Kind::Lines));
    category_->setObjectName(QStringLiteral("ChartCategory"));
    values_->setObjectName(QStringLiteral("ChartValues"));
    values_->setAccessibleName(QStringLiteral("The fields charted"));
    view_->setObjectName(QStringLiteral("ChartView"));
    view_->setRenderHint(QPainter::Antialiasing);
    // Room for the categories' upright texts below the bars.
    view_->setMinimumSize(640, 440);

    const QList<int> numbers = numberColumns(result);
    const auto& columns = result.columns();
    // Every column is added in order, so a combo index equals its column position. The loop below
    // relies on that when it sets the current index. If all columns are numbers, the first one
    // stays chosen.
    for (size_t i = 0; i < columns.size(); ++i)
        category_->addItem(columns[i].name, int(i));
    // Over the first field that is not a number, where there is one.
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!numbers.contains(int(i))) {
            category_->setCurrentIndex(int(i));
            break;
        }
    }
    for (int column : numbers) {
        auto* item = new QListWidgetItem(columns[size_t(column)].name, values_);
        // The list holds number columns only, so its row is not the column position and the
        // position is stored with the item. With the columns Name, Qty, Date, Price, where Qty and
        // Price are numbers, rows 0 and 1 store 1 and 3.
        item->setData(Qt::UserRole, column);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // A number field starts unchecked only when it is also the category, which happens when
        // the result has no other kind of field. A result with a single number column thus opens
        // with nothing checked.
        item->setCheckState(column == category_->currentData().toInt() ? Qt::Unchecked : Qt::Checked);
    }

    auto* choices = new QFormLayout;
    choices->addRow(QStringLiteral("&Chart:"), kind_);
    choices->addRow(QStringLiteral("&Over:"), category_);
    choices->addRow(QStringLiteral("&Fields:"), values_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* save = buttons->addButton(QStringLiteral("&Save Picture..."), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("SaveChartBt"));
    // In a dialog, Qt makes push buttons auto-default, so Enter could otherwise press this one and
    // open the save dialog.
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, [this] { platform::runUserAction([this] { savePicture(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* side = new QVBoxLayout;
    side->addLayout(choices);
    side->addStretch();
    auto* layout = new QHBoxLayout;
    layout->addLayout(side);
    layout->addWidget(view_, 1);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(layout, 1);
    whole->addWidget(buttons);

    // The signals are connected after the combos and the list are filled. Connected earlier, the
    // filling itself would trigger redraws with half the choices in place. The one explicit redraw
    // then makes the first chart.
    connect(kind_, &QComboBox::currentIndexChanged, this, &ChartDialog::redraw);
    connect(category_, &QComboBox::currentIndexChanged, this, &ChartDialog::redraw);
    connect(values_, &QListWidget::itemChanged, this, &ChartDialog::redraw);
    redraw();
}

ChartDialog::~ChartDialog() = default;

QChart* ChartDialog::chart() const
{
    return view_->chart();
}

// Builds a whole new chart from the current choices and swaps it in, instead of changing the old
// one. A pointer obtained from chart() is therefore dead after the next change of a choice.
void ChartDialog::redraw()
{
    // Nothing checked is allowed: the list stays empty, and the chart then has its axes and
    // categories but no series values.
    QList<int> charted;
    for (int i = 0; i < values_->count(); ++i) {
        if (values_->item(i)->checkState() == Qt::Checked)
            charted << values_->item(i)->data(Qt::UserRole).toInt();
    }
    const ChartData data = chartData(result_, category_->currentData().toInt(), charted);
    auto* chart = new QChart;
    QStringList names;
    for (const ChartSeries& series : data.series)
        names << series.name;
    // Both texts go into one arg call, which replaces the two markers in a single pass. With
    // chained calls, a field name that holds %2 would be taken for a marker.
    chart->setTitle(QStringLiteral("%1 by %2").arg(names.join(QStringLiteral(", ")), category_->currentText()));
    auto* categories = new QBarCategoryAxis;
    categories->append(data.categories);
    // Many categories: their texts stand upright, so that each is read whole.
    if (data.categories.size() > 8) {
        categories->setLabelsAngle(-90);
        categories->setTruncateLabels(false);
    }
    // The axes join the chart before any series is attached to them, since attachAxis works only
    // for an axis and a series of the same chart. The chart owns both from then on.
    chart->addAxis(categories, Qt::AlignBottom);
    auto* numbers = new QValueAxis;
    chart->addAxis(numbers, Qt::AlignLeft);
    if (Kind(kind_->currentData().toInt()) == Kind::Bars) {
        auto* bars = new QBarSeries;
        for (const ChartSeries& series : data.series) {
            auto* set = new QBarSet(series.name);
            // A bar set has no notion of a missing value, so a blank goes in as 0. Skipping it
            // would move the later bars of the field one place to the left.
            for (const std::optional<double>& value : series.values)
                set->append(value.value_or(0.0));
            bars->append(set);
        }
        // Bars use one series with a set for each field, which places the fields side by side.
        // Lines need a series of their own for each field.
        chart->addSeries(bars);
        bars->attachAxis(categories);
        bars->attachAxis(numbers);
    } else {
        for (const ChartSeries& series : data.series) {
            auto* line = new QLineSeries;
            line->setName(series.name);
            // The row index is the x value, so a blank can be left out without moving the others:
            // 5, blank, 7 gives the points (0, 5) and (2, 7), joined by a straight line.
            for (qsizetype i = 0; i < series.values.size(); ++i) {
                if (series.values[i])
                    line->append(double(i), *series.values[i]);
            }
            chart->addSeries(line);
            line->attachAxis(categories);
            line->attachAxis(numbers);
        }
    }
    // The value axis from 0, so bars and lines are read against the same floor, in round steps.
    if (numbers->min() > 0)
        numbers->setMin(0);
    // Rounding comes after the series are attached and the minimum is set, because it works on the
    // range as it then stands. A minimum below 0 was left as it is, so negative values stay in
    // view.
    numbers->applyNiceNumbers();
    // setChart hands the previous chart back to the caller, so it is deleted here, and only once
    // the view has let go of it. On the first call this is the empty chart the view was created
    // with.
    QChart* old = view_->chart();
    view_->setChart(chart);
    delete old;
}

void ChartDialog::saveTo(const QString& path) const
{
    // The picture is the chart at its size on the screen (at least the view's
    // smallest), laid out at that size first when the dialog is not shown.
    const QSize size = view_->size().expandedTo(view_->minimumSize());
    // expandedTo takes the larger of each dimension: a view of 300 by 600 with the minimum 640 by
    // 440 is resized to 640 by 600. Source and target then have the same size, and the picture is
    // drawn unscaled.
    if (view_->size() != size)
        view_->resize(size);
    // Only the ending of the name decides. Any name that does not end in .svg, in capitals or not,
    // gets PNG data, even one such as chart.jpg.
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(chart()->title());
        QPainter painter;
        if (!painter.begin(&svg))
            throw engine::EngineError(QStringLiteral("The chart cannot be written to %1").arg(path));
        view_->render(&painter, QRectF(QPoint(0, 0), size), view_->rect());
        // The generator writes its document when painting ends, so the file can be looked for only
        // after this.
        painter.end();
        if (!QFile::exists(path))
            throw engine::EngineError(QStringLiteral("The chart cannot be written to %1").arg(path));
        return;
    }
    QImage picture(size, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so it needs a background before the view is drawn
    // over it.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    view_->render(&painter, QRectF(QPoint(0, 0), size), view_->rect());
    painter.end();
    if (!picture.save(path, "PNG"))
        throw engine::EngineError(QStringLiteral("The chart cannot be written to %1").arg(path));
}

void ChartDialog::savePicture()
{
    platform::SaveFileRequest request;
    request.title = QStringLiteral("Save the chart");
    request.defaultSuffix = QStringLiteral("png");
    request.filter = QStringLiteral("PNG pictures (*.png);;SVG drawings (*.svg)");
    request.initialName = QStringLiteral("chart.png");
    // Without a name nothing is written. The filter picked in the dialog is not passed on: saveTo
    // sees only the name that comes back.
    if (const std::optional<QString> path = platform::prompter().askSaveFileName(request))
        saveTo(*path);
}

void showChart(const engine::sql::QueryResult& result, QWidget* parent)
{
    // This check is what keeps the dialog's precondition: a complete result with 1 to 1000 rows
    // and at least one number field.
    if (const std::optional<QString> refusal = chartRefusal(result)) {
        platform::prompter().inform(*refusal, platform::MessageKind::Information);
        return;
    }
    ChartDialog dialog(result, parent);
    platform::runModal(dialog);
}

} // namespace resultview
