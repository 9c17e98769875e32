// Writing dBASE III and IV tables: the header and descriptors first, the
// records as they come, the record count patched in at the end; memos go
// to the .dbt file in whole blocks.
#include "dbasewriter.h"

#include "dbaseformat.h"

#include "engine/codepages.h"
#include "engine/engineerror.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <cmath>

namespace engine::dbase {

namespace {

// One field as it will be stored. describe() builds these once, and header() and encodeValue()
// then rely on the letter, size and decimals in them without checking again.
struct WrittenField {
    FieldInfo info;
    char letter = 'C';
    QByteArray name; // up to 10 bytes
};

// Picks the type letter of the field descriptor, or 0 when the chosen format has no place for the
// type; describe() turns that 0 into an error. The native type only decides between letters that
// suit the same field type: "F" turns a Float or Currency from N into F, but leaves an Integer as
// N.
char letterFor(const FieldInfo& field, DbaseFormat format)
{
    const QString native = field.nativeType.trimmed().toUpper();
    switch (field.type) {
    case FieldType::String:
        return 'C';
    case FieldType::Float:
    case FieldType::Currency:
        return native == QLatin1String("F") ? 'F' : 'N';
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
        return 'N';
    case FieldType::Date:
        return 'D';
    case FieldType::Logical:
        return 'L';
    case FieldType::Memo:
        return 'M';
    case FieldType::Blob:
        if (format != DbaseFormat::DBase4)
            return 0;
        return native == QLatin1String("G") ? 'G' : 'B'; // OLE fields read as blobs stay OLE
    case FieldType::Graphic:
        return format == DbaseFormat::DBase4 ? 'G' : 0;
    default:
        return 0;
    }
}

// Widths for number fields that come without one. The whole-number widths hold the longest value
// with its sign: "-32768" takes 6, "65535" takes 5 and "-2147483648" takes 11.
int defaultSize(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
        return 6;
    case FieldType::Word:
        return 5;
    case FieldType::Integer:
        return 11;
    default:
        return 20;
    }
}

void putLe16(QByteArray& bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void putLe32(QByteArray& bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

QString defaultMemoPath(const QString& dbfPath)
{
    const QFileInfo info(dbfPath);
    const QString suffix = info.suffix();
    // The comparison with the lower-case form asks for at least one letter: "DBF" gives "DBT",
    // while "Dbf" and an extension of digits such as "001" give "dbt".
    const bool upper = !suffix.isEmpty() && suffix == suffix.toUpper() && suffix != suffix.toLower();
    const QString memoSuffix = upper ? QStringLiteral("DBT") : QStringLiteral("dbt");
    if (suffix.isEmpty())
        return dbfPath + QLatin1Char('.') + memoSuffix;
    return dbfPath.left(dbfPath.size() - suffix.size()) + memoSuffix;
}

// The text of a new table: only a code page some language driver names can be written.
codepages::CodePage writableCodePage(const QString& path, int codePage)
{
    // Both conditions are needed: the header must have a driver byte to name the code page, and
    // the text must have a table to be encoded with.
    if (languageDriverOfCodePage(codePage) == 0 || !codepages::CodePage::isKnown(codePage))
        throw EngineError(
            QStringLiteral("%1: no dBASE language driver is known for code page %2").arg(path).arg(codePage));
    return codepages::CodePage(codePage);
}

} // namespace

// Does the work behind DbaseWriter. The constructor checks the options and fields, then writes a
// header with a record count of 0; append() encodes one record and sends memo values to the memo
// file on the way; finish() goes back to fill in the record count and the next free memo block.
// Both files are written strictly forwards until finish() seeks, so the running counters count_
// and nextBlock_ match what is on disk.
class DbaseWriter::Impl {
public:
    Impl(const QString& dbfPath, const QList<FieldInfo>& fields, const DbaseWriteOptions& options)
        : path_(dbfPath), options_(options), text_(writableCodePage(dbfPath, options.codePage)), table_(dbfPath)
    {
        languageDriver_ = languageDriverOfCodePage(options.codePage);
        // The header keeps the year as one byte counted from 1900, so 2155 (255) is the last that
        // fits. An invalid date passes here, since header() replaces it with today.
        if (options.lastUpdate.isValid() && (options.lastUpdate.year() < 1900 || options.lastUpdate.year() > 2155))
            fail(QStringLiteral("the date of last update %1 is not within 1900 to 2155")
                     .arg(options.lastUpdate.toString(Qt::ISODate)));
        // Only dBASE IV takes the block size from the options; for dBASE III blockSize_ keeps its
        // initial 512, whatever the caller set.
        if (options.format == DbaseFormat::DBase4) {
            blockSize_ = options.memoBlockSize;
            if (blockSize_ < 64 || blockSize_ > 32768 || blockSize_ % 64 != 0)
                fail(QStringLiteral("wrong memo block size %1").arg(blockSize_));
        }
        // Must come before the files are opened: opening truncates, so a field list refused here
        // leaves an existing table untouched. It also sets hasMemo_, which decides below whether a
        // memo file is made.
        describe(fields);
        if (!table_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(QStringLiteral("cannot be written: %1").arg(table_.errorString()));
        if (hasMemo_) {
            memoPath_ = options.memoPath.isEmpty() ? defaultMemoPath(dbfPath) : options.memoPath;
            memo_.setFileName(memoPath_);
            if (!memo_.open(QIODevice::WriteOnly | QIODevice::Truncate))
                fail(QStringLiteral("the memo file %1 cannot be written: %2").arg(memoPath_, memo_.errorString()));
            const QByteArray head = memoHeader();
            writeAll(memo_, head);
            nextBlock_ = quint32(head.size() / blockSize_);
        }
        // The record count is not known yet, so this header says 0. It has its full length
        // already, which puts the first record at its final place.
        writeAll(table_, header(0));
    }

    ~Impl()
    {
        // Reached without a completed finish(), both files are incomplete and go together. They
        // are closed before removal, as some platforms refuse to delete an open file. The memo
        // file is removed only if this object has it open.
        if (!finished_) {
            table_.close();
            QFile::remove(path_);
            if (memo_.isOpen()) {
                memo_.close();
                QFile::remove(memoPath_);
            }
        }
    }

    const QList<FieldInfo>& fields() const { return infos_; }

    void append(const Record& record)
    {
        if (finished_)
            fail(QStringLiteral("the table is already finished"));
        if (record.size() != fields_.size())
            fail(QStringLiteral("a record of %1 values for %2 fields").arg(record.size()).arg(fields_.size()));
        // The blank first byte is the deletion mark, a space meaning a live record; field values
        // therefore start at offset 1.
        QByteArray bytes(recordSize_, ' ');
        int offset = 1;
        for (int i = 0; i < fields_.size(); ++i) {
            const WrittenField& field = fields_[i];
            // Each value must come back no longer than its field, because the copy below does no
            // bounds check. For memo fields this call also writes the memo, so the memo data goes
            // out before the record that refers to it.
            const QByteArray value = encodeValue(field, record[i]);
            std::copy(value.begin(), value.end(), bytes.begin() + offset);
            offset += field.info.size;
        }
        if (count_ >= 0xFFFFFFFFll)
            fail(QStringLiteral("too many records for a dBASE table"));
        writeAll(table_, bytes);
        ++count_;
    }

    void finish()
    {
        if (finished_)
            return;
        // The end-of-file mark follows the last record directly, so it has to be written before
        // the seek back to the header.
        writeAll(table_, QByteArray(1, '\x1A'));
        if (!table_.seek(0))
            fail(QStringLiteral("cannot seek to its header"));
        // Only the fixed first 32 bytes are written again, now with the real count; the field
        // descriptors behind them have not changed.
        writeAll(table_, header(count_).left(32));
        if (!table_.flush())
            fail(QStringLiteral("cannot be written: %1").arg(table_.errorString()));
        table_.close();
        if (memo_.isOpen()) {
            // The first four bytes take the number of the next free block. The other four are zero
            // as before, and the rest of the memo header, from byte 8 on, stays as first written.
            QByteArray head(8, '\0');
            putLe32(head, 0, nextBlock_);
            if (!memo_.seek(0))
                fail(QStringLiteral("the memo file %1 cannot be written").arg(memoPath_));
            writeAll(memo_, head);
            if (!memo_.flush())
                fail(QStringLiteral("the memo file %1 cannot be written: %2").arg(memoPath_, memo_.errorString()));
            memo_.close();
        }
        // Set last on purpose: if any step above throws, the destructor still sees an unfinished
        // table and removes the files.
        finished_ = true;
    }

private:
    [[noreturn]] void fail(const QString& fault) const
    {
        throw EngineError(QStringLiteral("%1: %2").arg(path_, fault));
    }

    void writeAll(QFile& file, const QByteArray& bytes)
    {
        // A short write, as on a full disk, counts as a failure just like an error result.
        if (file.write(bytes) != bytes.size())
            fail(QStringLiteral("writing %1 failed: %2").arg(file.fileName(), file.errorString()));
    }

    // Checks the caller's fields and turns them into fields_ and infos_, adding up the record size
    // and noting whether a memo file is needed. It touches no file.
    void describe(const QList<FieldInfo>& fields)
    {
        if (fields.isEmpty())
            fail(QStringLiteral("a table needs at least one field"));
        if (fields.size() > 255)
            fail(QStringLiteral("a dBASE table has at most 255 fields, not %1").arg(fields.size()));
        QSet<QString> names;
        // Starts at 1 for the deletion mark in front of the fields.
        recordSize_ = 1;
        for (const FieldInfo& source : fields) {
            WrittenField field;
            field.letter = letterFor(source, options_.format);
            if (field.letter == 0)
                fail(QStringLiteral("field %1: the type %2 cannot be written to this dBASE version")
                         .arg(source.name, fieldTypeName(source.type)));
            field.name = source.name.toLatin1();
            // Converting back and comparing catches characters that Latin-1 lacks, which
            // toLatin1() would replace silently. Names that are too long are refused, not
            // shortened, and a zero byte would end the name early in the descriptor.
            if (source.name.isEmpty() || field.name.size() > 10 || QString::fromLatin1(field.name) != source.name ||
                field.name.contains('\0'))
                fail(QStringLiteral("field name \"%1\" is not 1 to 10 Latin characters").arg(source.name));
            // Names are compared in upper case, so "Name" and "NAME" count as the same field.
            if (names.contains(source.name.toUpper()))
                fail(QStringLiteral("field name %1 is used twice").arg(source.name));
            names.insert(source.name.toUpper());
            field.info.name = source.name;
            field.info.type = source.type;
            field.info.nativeType = QString(QLatin1Char(field.letter));
            switch (field.letter) {
            case 'C':
                field.info.size = source.size;
                if (field.info.size < 1 || field.info.size > 254)
                    fail(
                        QStringLiteral("field %1: a text width of %2, not 1 to 254").arg(source.name).arg(source.size));
                break;
            case 'N':
            case 'F': {
                const bool whole = source.type == FieldType::SmallInt || source.type == FieldType::Integer ||
                    source.type == FieldType::Word;
                field.info.size = source.size > 0 ? source.size : defaultSize(source.type);
                // Whole-number types drop any decimals the caller gave. For the others the check
                // below leaves room for a digit and the point: a width of 10 allows at most 8
                // decimals, as in "0.12345678".
                field.info.decimals = whole ? 0 : source.decimals;
                // dBASE itself makes them up to 20 wide; other programs' wider ones are kept as they are.
                if (field.info.size > 254 || field.info.decimals < 0 ||
                    (field.info.decimals > 0 && field.info.decimals > field.info.size - 2))
                    fail(QStringLiteral("field %1: a number of width %2 with %3 decimals does not fit")
                             .arg(source.name)
                             .arg(field.info.size)
                             .arg(field.info.decimals));
                // Whole numbers are read back as floating-point: that is the type of N.
                field.info.type = FieldType::Float;
                break;
            }
            case 'D':
                field.info.size = 8;
                break;
            case 'L':
                field.info.size = 1;
                break;
            default:
                // The record holds a memo's block number as text, ten characters wide; the value
                // itself goes to the memo file.
                field.info.size = 10;
                hasMemo_ = true;
                break;
            }
            if (field.info.type == FieldType::Graphic)
                field.info.type = FieldType::Blob; // G is OLE: read back as a blob
            recordSize_ += field.info.size;
            fields_.append(field);
            infos_.append(field.info);
        }
        if (recordSize_ > 65535)
            fail(QStringLiteral("the record size %1 is more than 65535 bytes").arg(recordSize_));
    }

    QByteArray header(qint64 count) const
    {
        // The fixed part, 32 bytes for each field and one closing byte: three fields give 32 + 96
        // + 1 = 129. This is also the offset of the first record.
        const int headerSize = 32 + 32 * int(fields_.size()) + 1;
        QByteArray bytes(headerSize, '\0');
        quint8 version = 0x03;
        if (hasMemo_)
            version = options_.format == DbaseFormat::DBase3 ? 0x83 : 0x8B;
        bytes[0] = char(version);
        const QDate today = options_.lastUpdate.isValid() ? options_.lastUpdate : QDate::currentDate();
        // Stored as years since 1900, so 2024 becomes 124.
        bytes[1] = char(today.year() - 1900);
        bytes[2] = char(today.month());
        bytes[3] = char(today.day());
        putLe32(bytes, 4, quint32(count));
        // Both sizes fit 16 bits: 255 fields give a header of 8193 bytes, and describe() has
        // limited the record size to 65535.
        putLe16(bytes, 8, quint16(headerSize));
        putLe16(bytes, 10, quint16(recordSize_));
        bytes[29] = char(languageDriver_);
        int at = 32;
        for (const WrittenField& field : fields_) {
            // A descriptor has 11 bytes for the name. With at most 10 used, the zero fill leaves
            // at least one zero behind it as the end mark.
            std::copy(field.name.begin(), field.name.end(), bytes.begin() + at);
            bytes[at + 11] = field.letter;
            bytes[at + 16] = char(field.info.size);
            bytes[at + 17] = char(field.info.decimals);
            at += 32;
        }
        bytes[at] = '\r';
        return bytes;
    }

    // The header takes 512 bytes, as dBASE keeps it, or one block when blocks are larger.
    QByteArray memoHeader() const
    {
        QByteArray bytes(qMax(512, blockSize_), '\0');
        if (options_.format == DbaseFormat::DBase3) {
            bytes[16] = '\x03';
            return bytes;
        }
        // Cut to 8 bytes, the name fills at most bytes 8 to 15 and stays clear of the block size
        // at byte 20.
        const QByteArray base = QFileInfo(memoPath_).completeBaseName().toUpper().toLatin1().left(8);
        std::copy(base.begin(), base.end(), bytes.begin() + 8);
        putLe16(bytes, 20, quint16(blockSize_));
        return bytes;
    }

    QByteArray encodeText(const WrittenField& field, const QString& text) const
    {
        const std::optional<QByteArray> bytes = text_.encode(text);
        if (!bytes)
            fail(QStringLiteral("field %1: \"%2\" has characters that code page %3 lacks")
                     .arg(field.info.name, text.left(40))
                     .arg(options_.codePage));
        return *bytes;
    }

    // Returns the bytes of one value, padded to the exact field width, or throws. Text is padded
    // on the right, numbers and block numbers on the left. It is not const because memo values are
    // written to the memo file from here.
    QByteArray encodeValue(const WrittenField& field, const QVariant& value)
    {
        const int size = field.info.size;
        // A missing value becomes blanks, except that a logical field marks it with "?", which
        // keeps it apart from false.
        if (!value.isValid() || value.isNull())
            return field.letter == 'L' ? QByteArray("?") : QByteArray(size, ' ');
        switch (field.letter) {
        case 'C': {
            QByteArray bytes = encodeText(field, value.toString());
            // The width is compared after encoding, so it counts bytes of the code page and not
            // characters. Text that is too long is refused, not cut.
            if (bytes.size() > size)
                fail(QStringLiteral("field %1: \"%2\" is longer than its width %3")
                         .arg(field.info.name, value.toString())
                         .arg(size));
            return bytes.leftJustified(size, ' ');
        }
        case 'N':
        case 'F': {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok || !std::isfinite(number))
                fail(QStringLiteral("field %1: %2 is not a number").arg(field.info.name, value.toString()));
            // Fixed notation, rounded to the field's decimals: 3.14159 with 2 decimals and width 8
            // becomes "    3.14". The sign and the point count towards the width.
            QByteArray text = QByteArray::number(number, 'f', field.info.decimals);
            if (text.size() > size)
                fail(QStringLiteral("field %1: %2 does not fit in %3 digits")
                         .arg(field.info.name, QString::fromLatin1(text))
                         .arg(size));
            return text.rightJustified(size, ' ');
        }
        case 'D': {
            const QDate date = value.toDate();
            if (!date.isValid() || date.year() < 1 || date.year() > 9999)
                fail(QStringLiteral("field %1: %2 is not a date from year 1 to 9999")
                         .arg(field.info.name, value.toString()));
            // Eight digits without separators, so 5 March 2024 is "20240305". The year limits
            // above keep the year at four digits.
            return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        }
        case 'L':
            return value.toBool() ? QByteArray("T") : QByteArray("F");
        default:
            break;
        }
        // Memo, blob, OLE: the memo file holds the bytes; the record their first block.
        QByteArray data;
        if (field.letter == 'M')
            data = encodeText(field, value.toString());
        else
            data = value.toByteArray();
        // Empty data takes no block and leaves the reference blank, so in the table it looks the
        // same as a missing value.
        if (data.isEmpty())
            return QByteArray(size, ' ');
        const quint32 block = writeMemo(field, data);
        // The largest 32-bit number, 4294967295, has ten digits, so a block number fits the field
        // in every case.
        return QByteArray::number(block).rightJustified(size, ' ');
    }

    // Appends one memo at the end of the memo file, filled up to whole blocks, and returns the
    // number of its first block.
    quint32 writeMemo(const WrittenField& field, const QByteArray& data)
    {
        QByteArray bytes;
        if (options_.format == DbaseFormat::DBase3) {
            // In this format 0x1A marks the end of the text and no length is stored, so such a
            // byte inside the data would cut the memo short for a reader.
            if (data.contains('\x1A'))
                fail(QStringLiteral("field %1: a dBASE III memo cannot hold the byte 0x1A").arg(field.info.name));
            bytes = data + "\x1A\x1A";
        } else {
            if (qint64(data.size()) + 8 > 0x7FFFFFFFll)
                fail(QStringLiteral("field %1: the memo is too long").arg(field.info.name));
            // The explicit length 4 keeps the zero byte at the end of the mark, where a plain
            // string literal would stop.
            bytes = QByteArray("\xFF\xFF\x08\x00", 4) + QByteArray(4, '\0') + data;
            // The stored length includes the 8 bytes of this block header but not the end mark: 5
            // bytes of data give 13.
            putLe32(bytes, 4, quint32(data.size() + 8));
            // The end mark after the counted bytes lets readers that scan for it stop.
            bytes += "\x1A\x1A";
        }
        // Rounds up to whole blocks: with blocks of 512, 512 bytes take one and 513 take two.
        const qint64 blocks = (bytes.size() + blockSize_ - 1) / blockSize_;
        bytes = bytes.leftJustified(blocks * blockSize_, '\0');
        const quint32 block = nextBlock_;
        if (qint64(nextBlock_) + blocks > 0xFFFFFFFFll || qint64(nextBlock_) + blocks > 9999999999ll)
            fail(QStringLiteral("the memo file %1 is full").arg(memoPath_));
        writeAll(memo_, bytes);
        // Moved on only after the write succeeded, by the number of blocks just written, so that
        // it names the block where the file now ends.
        nextBlock_ += quint32(blocks);
        return block;
    }

    QString path_;
    DbaseWriteOptions options_;
    codepages::CodePage text_;
    QFile table_;
    QFile memo_;
    QString memoPath_;
    QList<WrittenField> fields_;
    // The same fields as in fields_, kept as a plain list so that fields() can return a reference.
    QList<FieldInfo> infos_;
    quint8 languageDriver_ = 0;
    int recordSize_ = 1;
    int blockSize_ = 512;
    bool hasMemo_ = false;
    quint32 nextBlock_ = 1;
    qint64 count_ = 0;
    bool finished_ = false;
};

DbaseWriter::DbaseWriter(const QString& dbfPath, const QList<FieldInfo>& fields, const DbaseWriteOptions& options)
    : impl_(std::make_unique<Impl>(dbfPath, fields, options))
{
}

// Defined here and not in the header, because the unique_ptr needs the complete Impl to delete it.
DbaseWriter::~DbaseWriter() = default;

void DbaseWriter::append(const Record& record)
{
    impl_->append(record);
}

void DbaseWriter::finish()
{
    impl_->finish();
}

const QList<FieldInfo>& DbaseWriter::fields() const
{
    return impl_->fields();
}

void writeDbaseTable(const QString& dbfPath, const QList<FieldInfo>& fields, const QList<Record>& records,
                     const DbaseWriteOptions& options)
{
    // If append() or finish() throws, the writer is destroyed on the way out and removes the
    // partly written files.
    DbaseWriter writer(dbfPath, fields, options);
    for (const Record& record : records)
        writer.append(record);
    writer.finish();
}

} // namespace engine::dbase
