// WorkbookWriter: the rows through libxlsxwriter, one cell at a time.
#include "workbookwriter.h"

#include "engine/engineerror.h"
#include "engine/tables/fieldvalues.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace resultexport {
namespace {

// The workbook's serial of a day: days since 30 December 1899, which is
// right from 1 March 1900 on (the format counts a 29 February 1900).
const QDate serialOrigin(1899, 12, 30);
// The serial of this day is 61: 1 for 31 December 1899, 31 for January, 28 for February and 1 for
// the day itself. Earlier dates take the text path in writeValue.
const QDate firstCountedDay(1900, 3, 1);
constexpr double secondsPerDay = 86400.0;
constexpr double largestExactWhole = 9007199254740992.0;

// A time is stored as its part of a day: 18:00 is 64,800,000 of 86,400,000 milliseconds, or 0.75.
// Milliseconds stay in the number though the cell formats show whole seconds.
double dayFraction(const QTime& time)
{
    return time.msecsSinceStartOfDay() / (secondsPerDay * 1000.0);
}

} // namespace

// Holds the library's pointers here so that the header needs no xlsxwriter.h. The book owns the
// sheet and the formats: they are freed with it, and none may be used once end() has closed it.
struct WorkbookWriter::Workbook {
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* heading = nullptr;
    lxw_format* date = nullptr;
    lxw_format* time = nullptr;
    lxw_format* stamp = nullptr;
    QByteArray temporaryFolder; // the options point into it while the workbook lives
    // Tells the destructor that workbook_close has taken the book, which must not be freed a
    // second time.
    bool closed = false;

    ~Workbook()
    {
        // A workbook given up on is freed without being zipped: its file is removed anyway.
        if (book != nullptr && !closed)
            lxw_workbook_free(book);
    }
};

WorkbookWriter::WorkbookWriter(const QString& path, const QString& temporaryFolder, QString displayName)
    : workbook_(std::make_unique<Workbook>()), displayName_(std::move(displayName))
{
    workbook_->temporaryFolder = QFile::encodeName(temporaryFolder);
    lxw_workbook_options options{};
    // A finished row cannot be gone back to in this mode, so cells must be written in rising row
    // order.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = workbook_->temporaryFolder.data();
    options.use_zip64 = LXW_TRUE;
    workbook_->book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (workbook_->book == nullptr)
        throw engine::EngineError(QStringLiteral("The workbook %1 cannot be made").arg(displayName_));
    workbook_->sheet = workbook_add_worksheet(workbook_->book, "Rows");
    workbook_->heading = workbook_add_format(workbook_->book);
    format_set_bold(workbook_->heading);
    workbook_->date = workbook_add_format(workbook_->book);
    format_set_num_format(workbook_->date, "yyyy-mm-dd");
    workbook_->time = workbook_add_format(workbook_->book);
    format_set_num_format(workbook_->time, "hh:mm:ss");
    workbook_->stamp = workbook_add_format(workbook_->book);
    format_set_num_format(workbook_->stamp, "yyyy-mm-dd hh:mm:ss");
    // workbook_ is a finished member by now, so this throw still destroys it and frees the book.
    if (workbook_->sheet == nullptr)
        throw engine::EngineError(QStringLiteral("The workbook %1 cannot be made").arg(displayName_));
}

// Defined here because the unique_ptr can destroy Workbook only where the struct is complete.
WorkbookWriter::~WorkbookWriter() = default;

// Turns a library error code into an EngineError. A nonzero errno is added as the reason, so
// callers set it to 0 before the library call; otherwise the message could carry the cause of an
// earlier, unrelated failure.
void WorkbookWriter::check(int error, const QString& what) const
{
    if (error == LXW_NO_ERROR)
        return;
    QString reason = QString::fromUtf8(lxw_strerror(lxw_error(error)));
    if (errno != 0)
        reason += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    throw engine::EngineError(QStringLiteral("%1 cannot be written to %2: %3").arg(what, displayName_, reason));
}

void WorkbookWriter::begin(const std::vector<engine::sql::ResultColumn>& columns)
{
    if (columns.size() > size_t(LXW_COL_MAX))
        throw engine::EngineError(QStringLiteral("A worksheet holds at most %1 columns; the result has %2")
                                      .arg(LXW_COL_MAX)
                                      .arg(columns.size()));
    // Widths are set before the first row: the constant-memory mode writes rows as they come.
    for (size_t i = 0; i < columns.size(); ++i) {
        // The date and time format prints 19 characters, so such a column gets a width of at least
        // 20.
        const bool dated = columns[i].type == engine::FieldType::DateTime;
        // A heading of 3 characters gives 5, raised to 10; one of 60 gives 62, lowered to 50.
        const double width = qBound(10.0, columns[i].name.size() + 2.0, 50.0);
        worksheet_set_column(workbook_->sheet, lxw_col_t(i), lxw_col_t(i), dated ? qMax(width, 20.0) : width, nullptr);
        headings_ << columns[i].name;
        types_.push_back(columns[i].type);
    }
    worksheet_freeze_panes(workbook_->sheet, 1, 0);
    for (size_t i = 0; i < columns.size(); ++i) {
        errno = 0;
        check(worksheet_write_string(workbook_->sheet, 0, lxw_col_t(i), columns[i].name.toUtf8().constData(),
                                     workbook_->heading),
              QStringLiteral("The heading"));
    }
}

void WorkbookWriter::row(const engine::Record& record)
{
    // row_ is also the number of rows written so far, so at 1,048,575 the sheet is full. This
    // catches a result whose length was not known before it was read.
    if (row_ >= maximumRows)
        throw engine::EngineError(
            QStringLiteral("A worksheet holds at most %1 rows besides its heading; the result has more")
                .arg(maximumRows));
    ++row_;
    for (qsizetype i = 0; i < record.size() && i < qsizetype(types_.size()); ++i)
        writeValue(int(i), record[i], types_[size_t(i)]);
}

// The type held in the variant chooses the kind of cell; the column's type serves only to tell BCD
// from other strings. A case that writes its cell returns, and one that breaks goes on to
// writeText.
void WorkbookWriter::writeValue(int column, const QVariant& value, engine::FieldType type)
{
    if (!value.isValid() || value.isNull())
        return;
    lxw_worksheet* sheet = workbook_->sheet;
    const auto row = lxw_row_t(row_);
    const auto col = lxw_col_t(column);
    const QString what = QStringLiteral("Row %1").arg(row_);
    // Cleared once for whichever write follows, the one in writeText included.
    errno = 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        check(worksheet_write_boolean(sheet, row, col, value.toBool() ? 1 : 0, nullptr), what);
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        if (std::fabs(double(value.toLongLong())) <= largestExactWhole) {
            check(worksheet_write_number(sheet, row, col, double(value.toLongLong()), nullptr), what);
            return;
        }
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // A numeric cell cannot hold infinity or NaN, so they go on as text.
        if (std::isfinite(value.toDouble())) {
            check(worksheet_write_number(sheet, row, col, value.toDouble(), nullptr), what);
            return;
        }
        break;
    case QMetaType::QDate:
        if (value.toDate() >= firstCountedDay) {
            check(worksheet_write_number(sheet, row, col, double(serialOrigin.daysTo(value.toDate())), workbook_->date),
                  what);
            return;
        }
        break;
    case QMetaType::QTime:
        check(worksheet_write_number(sheet, row, col, dayFraction(value.toTime()), workbook_->time), what);
        return;
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        if (stamp.date() >= firstCountedDay) {
            // The whole part is the day and the fraction the time: 2 March 1900 at 06:00 is 62 +
            // 0.25 = 62.25.
            const double serial = double(serialOrigin.daysTo(stamp.date())) + dayFraction(stamp.time());
            check(worksheet_write_number(sheet, row, col, serial, workbook_->stamp), what);
            return;
        }
        break;
    }
    case QMetaType::QString:
        if (type == engine::FieldType::BCD) {
            // A BCD value is a number when a double holds it digit for digit.
            bool ok = false;
            const double number = value.toString().toDouble(&ok);
            // The double is printed again and compared with the stored text; any difference sends
            // the value on as text.
            if (ok && engine::fieldvalues::numberText(number) == value.toString()) {
                check(worksheet_write_number(sheet, row, col, number, nullptr), what);
                return;
            }
        }
        break;
    default:
        break;
    }
    writeText(column, engine::fieldvalues::text(value));
}

void WorkbookWriter::writeText(int column, const QString& text)
{
    // No cell is written for an empty text, so it looks the same as a blank in the sheet.
    if (text.isEmpty())
        return;
    // size() counts UTF-16 units, so a character stored as a surrogate pair counts as two. Testing
    // here lets the message name the column and row.
    if (text.size() > maximumCellText)
        throw engine::EngineError(QStringLiteral("The value of \"%1\" in row %2 has %3 characters; a workbook's cell "
                                                 "holds at most %4")
                                      .arg(headings_.value(column))
                                      .arg(row_)
                                      .arg(text.size())
                                      .arg(maximumCellText));
    check(worksheet_write_string(workbook_->sheet, lxw_row_t(row_), lxw_col_t(column), text.toUtf8().constData(),
                                 nullptr),
          QStringLiteral("Row %1").arg(row_));
}

void WorkbookWriter::end()
{
    errno = 0;
    // Set before the call because workbook_close frees the book even when it fails; check may then
    // throw, and the destructor must leave the book alone.
    workbook_->closed = true;
    check(workbook_close(workbook_->book), QStringLiteral("The workbook"));
}

} // namespace resultexport
