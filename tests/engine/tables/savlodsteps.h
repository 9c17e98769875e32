// A fixed sequence of changes to a SAVLOD.DB table, used by the crash test:
// the child process makes them on the table, the test follows them on a
// plain map, so a table found after a kill can be matched to the state
// before or after one of them.
#pragma once

#include "engine/tables/table.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace savlodsteps {

enum class Kind { Append, DeleteFirst, Empty, EditFirst };

struct Step {
    Kind kind;
    QString name; // SqlName of an appended record
    QStringList tableLines; // memo TblNames
    QStringList cutLines; // memo CutFields
    int sortIndex; // SortIndx
};

// Records by SqlName; each record as the text of its fields in order.
using State = QMap<QString, QStringList>;

inline Step stepFor(int number)
{
    Step step{Kind::Append, {}, {}, {}, number % 3 - 1};
    if (number % 29 == 0)
        step.kind = Kind::Empty;
    else if (number % 7 == 0)
        step.kind = Kind::DeleteFirst;
    else if (number % 11 == 0)
        step.kind = Kind::EditFirst;
    step.name = QStringLiteral("Q%1").arg(number, 6, 10, QLatin1Char('0'));
    // Memos from a few characters to several blocks of the memo file.
    const int lines = (number * 37) % 19;
    for (int i = 0; i < lines; ++i)
        step.tableLines.append(QStringLiteral("TABLE%1_%2_").arg(number).arg(i).repeated(1 + (number + i) % 9));
    for (int i = 0; i < number % 4; ++i)
        step.cutLines.append(QStringLiteral("%1#CUSTOMER.\"NAME\"#%2###A#5##AND#").arg(number).arg(i));
    return step;
}

inline QString memoText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

inline QStringList recordTexts(const Step& step)
{
    return {step.name,
            memoText(step.tableLines),
            QString(),
            memoText(step.cutLines),
            QStringLiteral("DEMO"),
            QString(),
            QString(),
            QString::number(step.sortIndex)};
}

inline void follow(State& state, int number)
{
    const Step step = stepFor(number);
    switch (step.kind) {
    case Kind::Append:
        state.insert(step.name, recordTexts(step));
        break;
    case Kind::DeleteFirst:
        if (!state.isEmpty())
            state.erase(state.begin());
        break;
    case Kind::Empty:
        state.clear();
        break;
    case Kind::EditFirst:
        if (!state.isEmpty()) {
            state.begin()->replace(3, memoText(step.cutLines));
            state.begin()->replace(7, QString::number(step.sortIndex));
        }
        break;
    }
}

inline void apply(engine::Table& table, int number)
{
    const Step step = stepFor(number);
    switch (step.kind) {
    case Kind::Append:
        table.append();
        table.setFieldAsString(0, step.name);
        table.setMemoLines(1, step.tableLines);
        table.setMemoLines(3, step.cutLines);
        table.setFieldAsString(4, QStringLiteral("DEMO"));
        table.setFieldAsInteger(7, step.sortIndex);
        table.post();
        break;
    case Kind::DeleteFirst:
        table.first();
        if (!table.eof())
            table.deleteRecord();
        break;
    case Kind::Empty:
        table.emptyTable();
        break;
    case Kind::EditFirst:
        table.first();
        if (!table.eof()) {
            table.edit();
            table.setMemoLines(3, step.cutLines);
            table.setFieldAsInteger(7, step.sortIndex);
            table.post();
        }
        break;
    }
}

inline State read(engine::Table& table)
{
    State state;
    for (table.first(); !table.eof(); table.next()) {
        QStringList texts;
        for (int i = 0; i < table.fieldCount(); ++i)
            texts.append(table.fieldAsString(i));
        state.insert(texts.first(), texts);
    }
    return state;
}

} // namespace savlodsteps
