// bench_statement_view: the designer's statement view as the design changes.
//
// change_vs_plain_text: from a change of the design (one condition row's
// value, of 200 rows over 60 chosen tables joined in a chain) to the
// statement view showing the new statement (built by BuildSelect, set into
// the SQL editor with its colouring and line numbers, laid out); the anchor
// is setting the same text into a plain text view and laying it out, in the
// same run, without wrapping as the view does not wrap. The median of the
// runs of each, taken in turns.
#include "builder/buildselect.h"
#include "designer/statementview.h"
#include "query/querydesign.h"
#include "sqleditor/sqleditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int tableCount = 60;
constexpr int rowCount = 200;
constexpr int runs = 41;

QString tableName(int n)
{
    return QStringLiteral("T%1").arg(n, 3, 10, QLatin1Char('0'));
}

struct Design {
    query::QueryDesign design;
    QList<query::ConditionRow> rows;
    builder::FieldTypes types;
};

Design makeDesign()
{
    Design made;
    QStringList tables;
    for (int n = 0; n < tableCount; ++n) {
        tables << tableName(n);
        QList<engine::FieldInfo> fields;
        for (const char* name : {"ID", "NAME", "AMOUNT"}) {
            engine::FieldInfo info;
            info.name = QString::fromLatin1(name);
            info.type = info.name == QLatin1String("NAME") ? engine::FieldType::String : engine::FieldType::Integer;
            fields << info;
        }
        made.types.add(tableName(n), tableName(n) + QStringLiteral(".DB"), fields);
    }
    made.design.setAlias(QStringLiteral("BENCH"));
    made.design.setTables(tables);
    QList<query::LinkText> joins;
    QList<query::FieldReference> view;
    for (int n = 1; n < tableCount; ++n)
        joins << query::LinkText{{tableName(n - 1), QStringLiteral("ID")}, {tableName(n), QStringLiteral("ID")}};
    for (int n = 0; n < tableCount; n += 3)
        view << query::FieldReference{tableName(n), QStringLiteral("NAME")};
    made.design.setJoins(joins);
    made.design.setFields(view, {view.first()});
    made.design.enterAdvancedMode();
    for (int r = 0; r < rowCount; ++r) {
        query::ConditionRow row;
        row.mainIndex = r + 1;
        row.index = 1;
        row.field =
            query::FieldReference{tableName(r % tableCount), r % 2 ? QStringLiteral("NAME") : QStringLiteral("AMOUNT")}
                .text();
        row.sign = r % 2 ? QStringLiteral("4") : QStringLiteral("1");
        if (r % 2)
            row.value = QStringLiteral("name %1").arg(r);
        else
            row.from = QString::number(r), row.to = QString::number(r * 10);
        row.extCon = r % 3 ? QStringLiteral("AND") : QStringLiteral("OR");
        made.rows << row;
    }
    return made;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Design design = makeDesign();
    designer::StatementView view(
        [&design] { return designer::previewStatement(design.design, design.rows, design.types); });
    view.show();
    QPlainTextEdit plain;
    plain.resize(view.editor().size());
    plain.setFont(view.editor().font());
    // Laid out as the statement view lays out: one line a line, no wrapping.
    plain.setLineWrapMode(QPlainTextEdit::NoWrap);
    plain.show();
    view.refresh();
    QCoreApplication::processEvents();

    std::vector<double> viewTimes;
    std::vector<double> plainTimes;
    QStringList texts;
    QElapsedTimer clock;
    // Turn about, so that neither has the machine's quieter moments.
    for (int run = 0; run < runs; ++run) {
        // A "Containing" row: its value is in the statement.
        design.rows[rowCount / 2 + 1].value = QStringLiteral("changed %1").arg(run);
        clock.start();
        view.refresh();
        QCoreApplication::processEvents();
        viewTimes.push_back(double(clock.nsecsElapsed()));
        const QString text = view.editor().toPlainText();
        clock.start();
        plain.setPlainText(text);
        QCoreApplication::processEvents();
        plainTimes.push_back(double(clock.nsecsElapsed()));
        texts << text;
    }
    // Of the change's time, the part the builder takes.
    std::vector<double> buildTimes;
    for (int run = 0; run < runs; ++run) {
        clock.start();
        const designer::StatementPreview preview = designer::previewStatement(design.design, design.rows, design.types);
        buildTimes.push_back(double(clock.nsecsElapsed()));
        if (preview.refused)
            std::fprintf(stderr, "refused: %s\n", qPrintable(preview.text));
    }
    const double viewMedian = median(viewTimes);
    const double plainMedian = median(plainTimes);
    std::printf("statement_lines: %lld\n", static_cast<long long>(texts.constLast().count(QLatin1Char('\n')) + 1));
    std::printf("change_to_view_ms: %.3f\n", viewMedian / 1e6);
    std::printf("plain_text_view_ms: %.3f\n", plainMedian / 1e6);
    std::printf("build_ms: %.3f\n", median(buildTimes) / 1e6);
    std::printf("change_vs_plain_text: %.2f\n", viewMedian / plainMedian);
    return 0;
}
