// ChartDialog: a chart of a result's rows (Qt Charts), bars or lines
// (ChartKind) of one or more number fields (ChartValues, checked) over
// another field (ChartCategory), drawn anew as the choices change
// (ChartView) and saved as a PNG picture or an SVG drawing (SaveChartBt,
// through the prompter's save-file dialog; the name's suffix decides).
#pragma once

#include "chartdata.h"

#include <QDialog>

class QComboBox;
class QListWidget;

namespace engine::sql {
class QueryResult;
}

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace resultview {

class ChartDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Bars, Lines };

    // The result must pass chartRefusal.
    ChartDialog(const engine::sql::QueryResult& result, QWidget* parent = nullptr);
    ~ChartDialog() override;

    QChart* chart() const;
    // Draws the chart into the file: SVG for a name ending in .svg, PNG otherwise. Throws EngineError.
    void saveTo(const QString& path) const;
    // "Save Picture...": asks for the name, then saves.
    void savePicture();

private:
    void redraw();

    const engine::sql::QueryResult& result_;
    QComboBox* kind_;
    QComboBox* category_;
    QListWidget* values_;
    QChartView* view_;
};

// Chart...: the dialog for the result, or the reason it cannot be charted told.
void showChart(const engine::sql::QueryResult& result, QWidget* parent);

} // namespace resultview
