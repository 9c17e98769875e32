// Reading the records of a .dbf file: buffered reads of whole records,
// each field decoded by its type letter, memos fetched from the memo file.
#include "dbasereader.h"

#include "bytewords.h"
#include "dbaseformat.h"
#include "fieldnumber.h"
#include "memofile.h"

#include "engine/codepages.h"
#include "engine/engineerror.h"
#include "engine/readahead.h"
#include "engine/session.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine::dbase {

namespace {

[[noreturn]] void fail(const QString& path, const QString& fault)
{
    throw EngineError(QStringLiteral("%1: %2").arg(path, fault));
}

class TableFile {
public:
    TableFile(const QString& path, int codePage) : file_(path)
    {
        if (!file_.open(QIODevice::ReadOnly))
            fail(path, QStringLiteral("cannot be opened: %1").arg(file_.errorString()));
        const qint64 size = file_.size();
        const QByteArray head = file_.read(qMin<qint64>(size, maxHeaderSize));
        layout_ = parseTableLayout(path, head, size);
        if (codePage != 0) {
            applyCodePage(layout_, codePage);
        } else if (codePageFromTexts(layout_)) {
            applyCodePage(layout_, codePageOfRecords(path));
            if (layout_.header.languageDriver != 0 && layout_.header.codePage != codepages::utf8)
                layout_.warnings.append(unknownMarkWarning(path, layout_));
        }
    }

    QFile& file() { return file_; }
    const TableLayout& layout() const { return layout_; }

private:
    // A table without a code page mark: UTF-8 when all its texts are.
    int codePageOfRecords(const QString& path)
    {
        UnmarkedTextCheck check(layout_);
        const qint64 recordSize = layout_.header.recordSize;
        const qint64 perChunk = qMax<qint64>(1, (256 * 1024) / recordSize);
        QByteArray chunk;
        for (qint64 done = 0; done < layout_.header.storedRecordCount;) {
            const qint64 count = qMin(perChunk, layout_.header.storedRecordCount - done);
            if (!file_.seek(layout_.header.headerSize + done * recordSize))
                fail(path, QStringLiteral("cannot seek to record %1").arg(done + 1));
            chunk = file_.read(count * recordSize);
            if (chunk.size() != count * recordSize)
                fail(path,
                     QStringLiteral("record %1 is cut off by the end of the file")
                         .arg(done + chunk.size() / recordSize + 1));
            if (!check.addRecords(chunk.constData(), count))
                break;
            done += count;
        }
        return check.codePage();
    }

    QFile file_;
    TableLayout layout_;
};

QByteArrayView trimmedRight(QByteArrayView bytes)
{
    using namespace bytewords;
    qsizetype end = bytes.size();
    // Texts stand left-aligned: the trailing blanks go a word at a time.
    while (end >= 8) {
        const quint64 kept = nonPadBytes(load(bytes.data() + end - 8));
        if (kept != 0)
            return bytes.first(end - std::countl_zero(kept) / 8);
        end -= 8;
    }
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0'))
        --end;
    return bytes.first(end);
}

QByteArrayView trimmed(QByteArrayView bytes)
{
    bytes = trimmedRight(bytes);
    qsizetype start = 0;
    while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\0'))
        ++start;
    return bytes.sliced(start);
}

// dBASE 7 stores numbers so that their bytes sort as the numbers do:
// big-endian with the sign bit flipped (and, for negative doubles, every bit).
qint32 dbase7Integer(const char* bytes)
{
    return qint32(qFromBigEndian<quint32>(bytes) ^ 0x80000000u);
}

double dbase7Double(const char* bytes)
{
    quint64 bits = qFromBigEndian<quint64>(bytes);
    if (bits & 0x8000000000000000ull)
        bits &= ~0x8000000000000000ull;
    else
        bits = ~bits;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool allZero(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (c != '\0')
            return false;
    }
    return true;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// YYYYMMDD as a Julian day, computed, not through QDate; false for a blank
// or a date that is none (year 0, 31 April ...).
bool julianDayOf(QByteArrayView field, qint64* julianDay)
{
    using namespace bytewords;
    const QByteArrayView text = field.size() == 8 ? field : trimmed(field);
    if (text.size() != 8)
        return false;
    const quint64 word = load(text.data());
    if (nonDigitBytes(word) != 0)
        return false;
    // The digit pairs of YYYYMMDD: YY, YY, MM and DD in bytes 0, 2, 4 and 6.
    const quint64 pairs = digitPairs(word);
    static constexpr int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = int(pairs & 0xFF) * 100 + int((pairs >> 16) & 0xFF);
    const int month = int((pairs >> 32) & 0xFF);
    const int day = int(pairs >> 48);
    if (year == 0 || month < 1 || month > 12 || day < 1)
        return false;
    if (day > monthDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0))
        return false;
    // The proleptic Gregorian day count, shifted to start the year in March.
    const qint64 a = (14 - month) / 12;
    const qint64 y = year + 4800 - a;
    const qint64 m = month + 12 * a - 3;
    *julianDay = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    return true;
}

// A date-time as milliseconds since Julian day 0; false when it is none.
bool stampOf(qint64 julianDay, qint64 ms, qint64* stamp)
{
    if (julianDay <= 0 || ms < 0 || ms >= msPerDay || !QDate::fromJulianDay(julianDay).isValid())
        return false;
    *stamp = julianDay * msPerDay + ms;
    return true;
}

// The logical value as 1 or 0; -1 for a blank.
int logicalOf(char c)
{
    switch (c) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return 1;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return 0;
    default:
        return -1;
    }
}

// The memo file a table would have beside it, spelled in the table's case.
QString expectedMemoFile(const QString& dbfPath, MemoKind kind)
{
    const QFileInfo info(dbfPath);
    QString suffix = kind == MemoKind::Fpt ? QStringLiteral("fpt") : QStringLiteral("dbt");
    if (!info.suffix().isEmpty() && info.suffix() == info.suffix().toUpper())
        suffix = suffix.toUpper();
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + suffix);
}

// A visible field as the scan decodes it, taken from the layout once: where
// it lies and how it is read, without walking the layout a record.
struct FieldSlot {
    // The common fields are read in the scan's own loop; the others by their type letter.
    enum class Reading : quint8 { Text, Number, Date, Logical, ByLetter };

    const FieldLayout* column; // the layout's own, for names in faults and the rarer types
    int offset;
    int length;
    int nullBit;
    Reading reading;
};

FieldSlot::Reading readingOf(char letter)
{
    switch (letter) {
    case 'C':
        return FieldSlot::Reading::Text;
    case 'N':
    case 'F':
        return FieldSlot::Reading::Number;
    case 'D':
        return FieldSlot::Reading::Date;
    case 'L':
        return FieldSlot::Reading::Logical;
    default:
        return FieldSlot::Reading::ByLetter;
    }
}

class DbaseTableReader final : public TableReader {
public:
    DbaseTableReader(const QString& path, int codePage)
        : path_(path), table_(path, codePage), text_(table_.layout().header.codePage)
    {
        const TableLayout& layout = table_.layout();
        for (const QString& warning : layout.warnings)
            engine::session().warn(warning);
        if (layout.memoKind != MemoKind::None) {
            const QString memoPath = findMemoFile(path);
            if (memoPath.isEmpty()) {
                // The other fields are the user's data too: the memos read as blank.
                engine::session().warn(QStringLiteral("%1: the memo file %2 is missing; the memo fields read as blank")
                                           .arg(path, expectedMemoFile(path, layout.memoKind)));
            } else {
                const MemoKind kind =
                    memoPath.endsWith(QStringLiteral(".fpt"), Qt::CaseInsensitive) ? MemoKind::Fpt : MemoKind::Dbt;
                memo_ = std::make_unique<MemoFile>(memoPath, kind, layout.header.versionByte == 0x83);
            }
        }
        for (const FieldLayout& column : layout.columns) {
            if (!column.hidden)
                slots_.push_back({&column, column.offset, column.length, column.nullBit, readingOf(column.letter)});
        }
        if (layout.nullFlagsColumn >= 0)
            nullFlagsOffset_ = layout.columns[layout.nullFlagsColumn].offset;
        decoded_ = DecodedFields(slots_.size());
        texts_.resize(slots_.size());
        units_.resize(slots_.size());
        memos_.resize(slots_.size());
        recordSize_ = layout.header.recordSize;
        const qint64 perBuffer = qMax<qint64>(1, (256 * 1024) / recordSize_);
        bufferRecords_ = perBuffer;
    }

    const QList<FieldInfo>& fields() const override { return table_.layout().header.fields; }

    qint64 recordCount() const override
    {
        if (liveCount_ < 0)
            liveCount_ = countLiveRecords();
        return liveCount_;
    }

    void readOnly(const std::vector<int>& fields) override { decoded_.readOnly(fields); }

    // A run is `runRecords` records of the file, deleted ones too.
    bool readPart(int part, int parts, int runRecords) override
    {
        if (!part_.set(part, parts, runRecords))
            return false;
        runRecords_ = runRecords;
        return true;
    }
    qint64 currentRun() const override { return run_; }
    qint64 runCount() const override { return (index_ + runRecords_ - 1) / runRecords_; }

    bool nextValues(FieldValues& values) override
    {
        for (;;) {
            if (next_ == bufferEnd_ && !readRecords())
                return false;
            const char* bytes = next_;
            next_ += recordSize_;
            const qint64 recordNumber = index_++;
            if (bytes[0] == '*' || !part_.owns(recordNumber / runRecords_))
                continue;
            run_ = recordNumber / runRecords_;
            decode(bytes, recordNumber, values);
            return true;
        }
    }

    bool next(Record& record) override
    {
        if (!nextValues(values_))
            return false;
        record.resize(qsizetype(values_.size()));
        QVariant* out = record.data(); // detaches once, not once a field
        for (size_t v = 0; v < values_.size(); ++v)
            assignVariant(out[v], values_[v]);
        return true;
    }

private:
    qint64 countLiveRecords() const
    {
        const qint64 stored = table_.layout().header.storedRecordCount;
        QFile counter(path_);
        if (!counter.open(QIODevice::ReadOnly))
            fail(path_, QStringLiteral("cannot be opened: %1").arg(counter.errorString()));
        qint64 live = 0;
        qint64 done = 0;
        QByteArray chunk;
        while (done < stored) {
            const qint64 count = qMin<qint64>(bufferRecords_, stored - done);
            if (!counter.seek(table_.layout().header.headerSize + done * recordSize_))
                fail(path_, QStringLiteral("cannot seek to record %1").arg(done + 1));
            chunk = counter.read(count * recordSize_);
            if (chunk.size() != count * recordSize_)
                fail(path_,
                     QStringLiteral("record %1 is cut off by the end of the file")
                         .arg(done + chunk.size() / recordSize_ + 1));
            for (qint64 i = 0; i < count; ++i) {
                if (chunk[i * recordSize_] != '*')
                    ++live;
            }
            done += count;
        }
        return live;
    }

    // The next records from index_ on in place; false past the last one.
    // A large table is read a chunk ahead on a thread of its own.
    bool readRecords()
    {
        const TableLayout& layout = table_.layout();
        const qint64 stored = layout.header.storedRecordCount;
        if (index_ >= stored)
            return false;
        const qint64 count = qMin<qint64>(bufferRecords_, stored - index_);
        const qint64 size = count * recordSize_;
        if (index_ == 0 && stored > readAheadChunks * bufferRecords_ && table_.file().handle() >= 0)
            readAhead_ =
                std::make_unique<ReadAhead>(path_, table_.file().handle(), layout.header.headerSize,
                                            stored * recordSize_, bufferRecords_ * recordSize_, fieldReadSlack);
        QByteArrayView records;
        if (readAhead_) {
            records = readAhead_->next();
        } else {
            QFile& file = table_.file();
            if (!file.seek(layout.header.headerSize + index_ * recordSize_))
                fail(path_, QStringLiteral("cannot seek to record %1").arg(index_ + 1));
            // One buffer for the whole scan: reading into it again costs no
            // allocation. The bytes past the records are what the number
            // reader may look at beyond the last field.
            buffer_.resize(size_t(size + fieldReadSlack));
            records = QByteArrayView(buffer_.data(), qMax<qint64>(file.read(buffer_.data(), size), 0));
        }
        if (records.size() != size)
            fail(path_,
                 QStringLiteral("record %1 is cut off by the end of the file")
                     .arg(index_ + records.size() / recordSize_ + 1));
        next_ = records.data();
        bufferEnd_ = next_ + size;
        return true;
    }

    bool flagSet(const char* record, int bit) const
    {
        if (bit < 0 || nullFlagsOffset_ < 0)
            return false;
        return (quint8(record[nullFlagsOffset_ + bit / 8]) >> (bit % 8)) & 1;
    }

    // Every visible field of the record in place: numbers and dates computed
    // from the bytes, texts decoded into buffers kept from record to record.
    void decode(const char* bytes, qint64 recordNumber, FieldValues& values)
    {
        decoded_.prepare(values);
        FieldValue* out = values.data();
        for (const size_t v : decoded_.list()) {
            const FieldSlot* const slot = &slots_[v];
            FieldValue& value = out[v];
            value.kind = ValueKind::Blank;
            if (slot->nullBit >= 0 && flagSet(bytes, slot->nullBit))
                continue;
            const QByteArrayView field(bytes + slot->offset, slot->length);
            switch (slot->reading) {
            case FieldSlot::Reading::Text:
                if (const QByteArrayView text = trimmedRight(field); !text.isEmpty())
                    setText(v, text, value);
                break;
            case FieldSlot::Reading::Number:
                // What the number readers give is always finite.
                if (numberOfPaddedField(field, &value.number))
                    value.kind = ValueKind::Double;
                break;
            case FieldSlot::Reading::Date:
                if (julianDayOf(field, &value.integer))
                    value.kind = ValueKind::Date;
                break;
            case FieldSlot::Reading::Logical:
                if (const int logical = logicalOf(field[0]); logical >= 0) {
                    value.kind = ValueKind::Logical;
                    value.integer = logical;
                }
                break;
            case FieldSlot::Reading::ByLetter:
                decodeField(*slot, bytes, field, recordNumber, v, value);
                break;
            }
        }
    }

    void setText(size_t v, QByteArrayView bytes, FieldValue& value)
    {
        value.kind = ValueKind::Text;
        if (!singleByte_) {
            text_.decodeInto(texts_[v], bytes);
            value.text = texts_[v];
            return;
        }
        std::vector<char16_t>& units = units_[v];
        if (units.size() < size_t(bytes.size()))
            units.resize(size_t(bytes.size()));
        text_.decodeSingleBytes(bytes, units.data());
        value.text = QStringView(units.data(), bytes.size());
    }

    static void setDouble(double d, FieldValue& value)
    {
        if (!std::isfinite(d))
            return;
        value.kind = ValueKind::Double;
        value.number = d;
    }

    // The fields of the rarer types, by their type letter.
    void decodeField(const FieldSlot& slot, const char* record, QByteArrayView field, qint64 recordNumber, size_t v,
                     FieldValue& value)
    {
        const TableLayout& layout = table_.layout();
        const FieldLayout& column = *slot.column;
        switch (column.letter) {
        case 'V':
        case 'Q': {
            QByteArrayView used = field;
            if (flagSet(record, column.lengthBit)) {
                const int length = quint8(field[field.size() - 1]);
                if (length >= field.size())
                    fail(path_,
                         QStringLiteral("record %1: field %2 says it uses %3 of its %4 bytes")
                             .arg(recordNumber + 1)
                             .arg(column.info.name)
                             .arg(length)
                             .arg(field.size() - 1));
                used = field.first(length);
            }
            if (column.letter == 'Q') {
                if (!used.isEmpty()) {
                    value.kind = ValueKind::Bytes;
                    value.bytes = used;
                }
                return;
            }
            used = trimmedRight(used);
            if (!used.isEmpty())
                setText(v, used, value);
            return;
        }
        case 'I':
        case '+':
            value.kind = ValueKind::Integer;
            value.integer = layout.dbase7 ? dbase7Integer(field.data()) : qFromLittleEndian<qint32>(field.data());
            return;
        case 'Y':
            value.kind = ValueKind::Double;
            value.number = double(qFromLittleEndian<qint64>(field.data())) / 10000.0;
            return;
        case 'O':
            if (!allZero(field))
                setDouble(dbase7Double(field.data()), value);
            return;
        case 'B':
            if (layout.visualFoxPro) {
                double d;
                std::memcpy(&d, field.data(), sizeof d);
                setDouble(qFromLittleEndian(d), value);
                return;
            }
            memoValue(column, field, recordNumber, v, value);
            return;
        case 'T':
            if (!trimmed(field).isEmpty() &&
                stampOf(qFromLittleEndian<qint32>(field.data()), qFromLittleEndian<qint32>(field.data() + 4),
                        &value.integer))
                value.kind = ValueKind::DateTime;
            return;
        case '@': {
            if (allZero(field))
                return;
            const double ms = dbase7Double(field.data());
            if (!std::isfinite(ms) || ms <= 0 || ms > 1e17)
                return;
            const qint64 whole = qint64(ms);
            if (stampOf(whole / msPerDay, whole % msPerDay, &value.integer))
                value.kind = ValueKind::DateTime;
            return;
        }
        case 'M':
        case 'G':
        case 'P':
        case 'W':
            memoValue(column, field, recordNumber, v, value);
            return;
        default:
            value.kind = ValueKind::Bytes;
            value.bytes = field;
            return;
        }
    }

    void memoValue(const FieldLayout& column, QByteArrayView field, qint64 recordNumber, size_t v, FieldValue& value)
    {
        quint32 block = 0;
        if (field.size() == 4) {
            block = qFromLittleEndian<quint32>(field.data());
        } else {
            const QByteArrayView digits = trimmed(field);
            if (digits.isEmpty())
                return;
            for (char c : digits) {
                if (c < '0' || c > '9' || block > 429496728u)
                    fail(path_,
                         QStringLiteral("record %1: field %2 holds no memo block number (\"%3\")")
                             .arg(recordNumber + 1)
                             .arg(column.info.name, QString::fromLatin1(field.toByteArray())));
                block = block * 10 + quint32(c - '0');
            }
        }
        if (block == 0 || !memo_)
            return;
        QByteArray& bytes = memos_[v];
        bytes = memo_->read(block);
        if (column.letter == 'M') {
            while (bytes.endsWith('\x1A') || bytes.endsWith('\0'))
                bytes.chop(1);
            if (!bytes.isEmpty())
                setText(v, bytes, value);
            return;
        }
        if (!bytes.isEmpty()) {
            value.kind = ValueKind::Bytes;
            value.bytes = bytes;
        }
    }

    QString path_;
    TableFile table_;
    codepages::CodePage text_;
    FieldValues values_; // next()'s record, before it becomes QVariants
    // The decoded texts the values' views point into: units a single-byte
    // page decodes into in place, strings the multi-byte pages give.
    const bool singleByte_ = text_.isSingleByte();
    std::vector<std::vector<char16_t>> units_;
    std::vector<QString> texts_;
    std::vector<QByteArray> memos_; // the memos read for the current record
    std::unique_ptr<MemoFile> memo_;
    std::vector<FieldSlot> slots_;
    DecodedFields decoded_{0}; // made once the slots are known
    int nullFlagsOffset_ = -1; // where _NullFlags lies in a record, or -1
    qint64 recordSize_ = 1;
    qint64 bufferRecords_ = 1;
    std::vector<char> buffer_;
    // Tables of more buffers than this are read ahead.
    static constexpr qint64 readAheadChunks = 4;
    std::unique_ptr<ReadAhead> readAhead_;
    const char* next_ = nullptr; // the next record in the buffer
    const char* bufferEnd_ = nullptr;
    qint64 index_ = 0; // the next record's number in the file
    ScanPart part_;
    qint64 runRecords_ = 1;
    qint64 run_ = 0; // of the record given last
    mutable qint64 liveCount_ = -1;
};

} // namespace

DbaseHeader readDbaseHeader(const QString& dbfPath, int codePage)
{
    TableFile table(dbfPath, codePage);
    return table.layout().header;
}

QList<FieldInfo> readDbaseFields(const QString& dbfPath, int codePage)
{
    return readDbaseHeader(dbfPath, codePage).fields;
}

QString findMemoFile(const QString& dbfPath)
{
    const QFileInfo info(dbfPath);
    const QString base = info.completeBaseName();
    const QDir dir = info.dir();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QString dbt;
    QString fpt;
    for (const QString& entry : entries) {
        const QFileInfo candidate(entry);
        if (candidate.completeBaseName().compare(base, Qt::CaseInsensitive) != 0)
            continue;
        const QString suffix = candidate.suffix();
        if (suffix.compare(QStringLiteral("dbt"), Qt::CaseInsensitive) == 0 && (dbt.isEmpty() || entry < dbt))
            dbt = dir.filePath(entry);
        else if (suffix.compare(QStringLiteral("fpt"), Qt::CaseInsensitive) == 0 && (fpt.isEmpty() || entry < fpt))
            fpt = dir.filePath(entry);
    }
    // A table says by its version which kind it wants; either serves if it is the only one.
    bool foxPro = false;
    QFile file(dbfPath);
    if (file.open(QIODevice::ReadOnly)) {
        char version = 0;
        if (file.read(&version, 1) == 1)
            foxPro = isFoxPro(quint8(version));
    }
    if (foxPro)
        return fpt.isEmpty() ? dbt : fpt;
    return dbt.isEmpty() ? fpt : dbt;
}

std::unique_ptr<engine::TableReader> openDbaseReader(const QString& dbfPath, int codePage)
{
    return std::make_unique<DbaseTableReader>(dbfPath, codePage);
}

} // namespace engine::dbase
