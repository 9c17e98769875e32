// Reading a .VAL file (layout in validityfile.h): the whole file is taken
// into memory (these files are small) and every field is read through one
// bounds-checked view, so a damaged offset or count is reported, never
// followed past the end.
#include "validityfile.h"

#include "engine/codepages.h"
#include "engine/engineerror.h"
#include "paradoxformat.h"

#include <QDir>
#include <QFileInfo>

namespace engine::paradox {
namespace {

// The field checks start right behind this many bytes, so it is also the lowest offset the footer
// or the referential part may have.
constexpr qint64 headerSize = 0x35;
// Checked before the buffer is allocated, so the file's length alone can't make the reader take
// more than 4 MiB.
constexpr qint64 largestFile = 4 << 20; // far above any table's checks and rules
constexpr qint64 checkHeaderSize = 0x1C;
constexpr qint64 lookupNameSize = 0x1A;
// Ends exactly where a rule's second list of field numbers does: 0x1C0 plus 16 numbers of two
// bytes is 0x1E0.
constexpr qint64 ruleSize = 0x1E0;
constexpr qint64 referringListHeader = 0xBC;
// The field numbers at 0x10A have room for 16 entries of two bytes, which end at 0x12A.
constexpr qint64 referringSize = 0x12A;
constexpr qint64 footerTableNameSize = 0x4F;
// Keeps a count read from the file inside the fixed 16-number slots; a larger one would read the
// bytes behind the slot as field numbers.
constexpr int mostRuleFields = 16;

// The file's bytes with the reads the format needs, each checked against
// the end; a fault names the file and where.
class ValBytes {
public:
    ValBytes(QByteArray bytes, QString name, int codePage)
        : bytes_(std::move(bytes)), name_(std::move(name)), codePage_(codePage)
    {
    }

    qint64 size() const { return bytes_.size(); }

    [[noreturn]] void fault(qint64 at, const QString& what) const
    {
        throw EngineError(QStringLiteral("%1: damaged validity file at offset %2: %3")
                              .arg(name_, QStringLiteral("0x") + QString::number(at, 16), what));
    }

    // Every read ends up here. Since `at` is compared with the size first, `size() - at` can't be
    // negative, and no sum of two file values is formed that might overflow. A count of 0 passes
    // even at the very end of the file, so a caller asking for 0 bytes must bound its own reading,
    // as zeroEnded does.
    const uchar* span(qint64 at, qint64 count, const char* what) const
    {
        if (at < 0 || count < 0 || at > size() || count > size() - at)
            fault(at,
                  QStringLiteral("%1 (%2 bytes) runs past the end of the file (%3 bytes)")
                      .arg(QLatin1String(what))
                      .arg(count)
                      .arg(size()));
        return reinterpret_cast<const uchar*>(bytes_.constData()) + at;
    }
    quint8 u8(qint64 at, const char* what) const { return *span(at, 1, what); }
    quint16 u16(qint64 at, const char* what) const { return format::le16(span(at, 2, what)); }
    quint32 u32(qint64 at, const char* what) const { return format::le32(span(at, 4, what)); }

    // A zero-padded text in a slot of `width` bytes.
    QString text(qint64 at, qint64 width, const char* what) const
    {
        const uchar* p = span(at, width, what);
        qint64 length = 0;
        // A text that fills its whole slot needs no ending zero; the width ends it.
        while (length < width && p[length])
            ++length;
        return codePage_.decode(QByteArrayView(p, length));
    }
    // A text ending in a zero byte that must come before `end`; `at` moves past it.
    QString zeroEnded(qint64& at, qint64 end, const char* what) const
    {
        // Only the start is checked here; the loop below is held by `end`, which must therefore
        // not exceed the file's size. For "ID" and its zero at offset 100, length becomes 2 and
        // `at` moves on to 103.
        const uchar* p = span(at, 0, what);
        qint64 length = 0;
        while (at + length < end && p[length])
            ++length;
        if (at + length >= end)
            fault(at, QStringLiteral("%1 has no ending zero byte").arg(QLatin1String(what)));
        const QString result = codePage_.decode(QByteArrayView(p, length));
        at += length + 1;
        return result;
    }
    // Field numbers, 1 for the first, each at most `most`.
    QList<int> numbers(qint64 at, int count, int most, const char* what) const
    {
        // A `most` of 0 makes any entry a fault, while a count of 0 gives an empty list without
        // reading anything.
        QList<int> result;
        for (int i = 0; i < count; ++i) {
            const int number = u16(at + 2 * i, what);
            if (number < 1 || number > most)
                fault(at + 2 * i,
                      QStringLiteral("%1 names field %2, not one of 1 to %3")
                          .arg(QLatin1String(what))
                          .arg(number)
                          .arg(most));
            result.append(number);
        }
        return result;
    }

private:
    QByteArray bytes_;
    QString name_;
    // One code page decodes every text of the file: field, table and rule names, pictures and
    // alpha values.
    codepages::CodePage codePage_;
};

// The bytes a value of the field takes in a record (and in a check).
qint64 valueSize(const ValidityField& field)
{
    // The type's own size wins over the size byte in the footer, which counts only for types
    // without a fixed size.
    const format::TypeInfo* info = format::typeInfo(field.typeCode);
    return info && info->fixedSize ? info->fixedSize : field.size;
}

// Turns the stored bytes of a minimum, maximum or default into a value by the field's type. `what`
// names the part in fault messages.
QVariant decodeValue(const ValBytes& in, qint64 at, const ValidityField& field, const char* what)
{
    using namespace format;
    const qint64 size = valueSize(field);
    const uchar* p = in.span(at, size, what);
    // All zero bytes mean a blank, returned as an invalid QVariant. This has to come before the
    // switch, or a blank would be decoded as a number, date or time.
    if (allZero(p, static_cast<int>(size)))
        return {};
    switch (field.typeCode) {
    case Alpha: {
        qint64 length = 0;
        while (length < size && p[length])
            ++length;
        return in.text(at, length, what);
    }
    case Short:
        return qint64(getShort(p));
    case Long:
    case AutoIncrement:
        return qint64(getLong(p));
    case Money:
    case Number:
        return getDouble(p);
    case Logical:
        // The top bit is masked off, so 0x80 is a stored false and 0x81 a true; 0x00 was already
        // taken as a blank above.
        return (p[0] & 0x7F) != 0;
    case Date: {
        const QDate date = dateOfDays(getLong(p));
        if (!date.isValid())
            in.fault(at, QStringLiteral("the %1 of field %2 is no date").arg(QLatin1String(what), field.name));
        return date;
    }
    case Time: {
        const qint32 ms = getLong(p);
        if (ms < 0 || ms >= msPerDay)
            in.fault(at, QStringLiteral("the %1 of field %2 is no time of day").arg(QLatin1String(what), field.name));
        return QTime::fromMSecsSinceStartOfDay(ms);
    }
    case Timestamp: {
        const double ms = getDouble(p);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too. The upper bound also keeps the cast to qint64 below well defined.
        if (!(ms >= 0 && ms < 3.2e14))
            in.fault(at, QStringLiteral("the %1 of field %2 is no timestamp").arg(QLatin1String(what), field.name));
        // Rounding to whole milliseconds comes before the split into day and time, so a value just
        // short of midnight carries into the next day: with 86,400,000 ms to a day, 86,399,999.7
        // becomes day 1 at 00:00.
        const qint64 whole = static_cast<qint64>(ms + 0.5);
        return QDateTime(dateOfDays(whole / msPerDay), QTime::fromMSecsSinceStartOfDay(int(whole % msPerDay)), Qt::UTC);
    }
    case Bcd: {
        // A BCD value stays decimal text, which keeps digits a double could lose; an empty result
        // marks bytes that are no number.
        const QString decimal = bcdToString(p);
        if (decimal.isEmpty())
            in.fault(at, QStringLiteral("the %1 of field %2 is no BCD number").arg(QLatin1String(what), field.name));
        return decimal;
    }
    default:
        return QByteArray(reinterpret_cast<const char*>(p), size);
    }
}

// Reads the field list that gives the rest of the file its meaning. The parts lie back to back, so
// each position depends on the count: with 3 fields the numbers start at +6, the type and size
// pairs at +12, the table name at +18 and the field names at +97.
QList<ValidityField> readFooter(const ValBytes& in, qint64 at, QString& tableName)
{
    const int count = in.u16(at, "the footer's field count");
    if (count < 1 || count > 255)
        in.fault(at, QStringLiteral("the footer counts %1 fields, not 1 to 255").arg(count));
    at += 6;
    QList<ValidityField> fields(count);
    for (int i = 0; i < count; ++i)
        fields[i].number = in.u16(at + 2 * i, "the footer's field numbers");
    at += 2 * count;
    for (int i = 0; i < count; ++i) {
        fields[i].typeCode = in.u8(at + 2 * i, "the footer's field types");
        fields[i].size = in.u8(at + 2 * i + 1, "the footer's field types");
        // Refusing unknown codes here means later code can rely on each field having a known type.
        if (!format::typeInfo(fields[i].typeCode))
            in.fault(at + 2 * i, QStringLiteral("field type code %1 is no Paradox type").arg(fields[i].typeCode));
    }
    at += 2 * count;
    tableName = in.text(at, footerTableNameSize, "the footer's table name");
    at += footerTableNameSize;
    for (int i = 0; i < count; ++i)
        fields[i].name = in.zeroEnded(at, in.size(), "a field name of the footer");
    return fields;
}

// Reads one check at `at` and leaves `at` on the first byte after it, where the next one starts. A
// check is a fixed head followed by optional parts in a set order: lookup table, minimum, maximum,
// default, picture. One with a lookup and a default on a 10-byte field takes 28 + 26 + 10 = 64
// bytes.
FieldCheck readCheck(const ValBytes& in, qint64& at, qint64 end, const QList<ValidityField>& fields)
{
    const qint64 start = at;
    in.span(at, checkHeaderSize, "a field check");
    // The span above only guards the end of the file; this keeps the check out of the referential
    // part or footer that follows.
    if (at + checkHeaderSize > end)
        in.fault(at, QStringLiteral("a field check runs into the part after it"));
    // A position in the footer's list counted from 0, unlike the field numbers used by the
    // referential rules.
    const int index = in.u8(at, "a field check");
    if (index >= fields.size())
        in.fault(at, QStringLiteral("a check is on field %1 of a table of %2").arg(index + 1).arg(fields.size()));
    const ValidityField& field = fields[index];
    FieldCheck check;
    check.field = field.name;
    const int pictureSize = in.u8(at + 1, "a field check");
    const quint8 lookupFlags = in.u8(at + 3, "a field check");
    // The four-byte words for lookup, minimum, maximum, default and picture serve only as flags:
    // nonzero means the part is present after the head.
    const bool hasLookup = in.u32(at + 4, "a field check") != 0;
    check.required = in.u8(at + 8, "a field check") != 0;
    const bool hasMinimum = in.u32(at + 0x0C, "a field check") != 0;
    const bool hasMaximum = in.u32(at + 0x10, "a field check") != 0;
    const bool hasDefault = in.u32(at + 0x14, "a field check") != 0;
    const bool hasPicture = in.u32(at + 0x18, "a field check") != 0;
    at += checkHeaderSize;

    // Claims the next `count` bytes and returns where they start. The parts carry no offsets of
    // their own, so the calls below must stay in file order; skipping or swapping one would shift
    // all that follow.
    auto take = [&](qint64 count, const char* what) {
        if (count > end - at)
            in.fault(
                at,
                QStringLiteral("the %1 of field %2 runs past the field checks").arg(QLatin1String(what), field.name));
        const qint64 here = at;
        at += count;
        return here;
    };
    if (hasLookup) {
        check.lookupTable = in.text(take(lookupNameSize, "lookup table"), lookupNameSize, "a lookup table");
        check.lookupAllFields = (lookupFlags & 0x01) != 0;
        check.lookupHelp = (lookupFlags & 0x02) != 0;
    }
    const qint64 size = valueSize(field);
    // Reported at `start` because `at` has already moved past the head.
    if (size <= 0 && (hasMinimum || hasMaximum || hasDefault))
        in.fault(start, QStringLiteral("field %1 has a value check but no size").arg(field.name));
    if (hasMinimum)
        check.minimum = decodeValue(in, take(size, "minimum"), field, "minimum");
    if (hasMaximum)
        check.maximum = decodeValue(in, take(size, "maximum"), field, "maximum");
    if (hasDefault)
        check.defaultValue = decodeValue(in, take(size, "default"), field, "default");
    // The picture's size includes its ending zero, so a size of 5 gives at most 4 characters. With
    // a size of 0 no bytes are taken, even if the flag is set.
    if (hasPicture && pictureSize > 0) {
        const qint64 picture = take(pictureSize, "picture");
        if (in.u8(picture + pictureSize - 1, "a picture") != 0)
            in.fault(picture, QStringLiteral("the picture of field %1 has no ending zero byte").arg(field.name));
        check.picture = in.text(picture, pictureSize - 1, "a picture");
    }
    return check;
}

// Field numbers are not always 1..n: a field removed leaves its number out.
int highestNumber(const QList<ValidityField>& fields)
{
    // For fields numbered 1, 2 and 5 the result is 5; using the list's length, 3, as the limit
    // would turn a valid reference to field 5 into a fault.
    int most = 0;
    for (const ValidityField& field : fields)
        most = std::max(most, field.number);
    return most;
}

// The part has two forms, told apart by its first word: a nonzero count is followed by that many
// rules of this table, while zero means the word belongs to the header of a list of tables
// referring to this one. One call therefore fills either file.rules or file.referringTables.
// file.fields must be set beforehand, as it limits the field numbers.
void readRules(const ValBytes& in, qint64 at, qint64 end, ValidityFile& file)
{
    const int count = in.u16(at, "the referential rule count");
    if (count > 0) {
        // The 2 taken off is the count word itself: two rules need 2 + 960 bytes before the
        // footer.
        if (qint64(count) * ruleSize > end - at - 2)
            in.fault(at, QStringLiteral("%1 referential rules do not fit before the footer").arg(count));
        for (int i = 0; i < count; ++i) {
            const qint64 rule = at + 2 + i * ruleSize;
            ReferentialRule r;
            r.name = in.text(rule, 0x40, "a rule name");
            r.referredTable = in.text(rule + 0xD4, 0x72, "a rule's referred table");
            if (r.referredTable.isEmpty())
                in.fault(rule + 0xD4, QStringLiteral("rule %1 names no referred table").arg(r.name));
            const quint32 update = in.u32(rule + 0x19A, "a rule's update kind");
            // Only the low three bytes are looked at: 0 is restrict, 1 is cascade, and the top
            // byte may hold anything.
            if ((update & 0xFFFFFF) > 1)
                in.fault(rule + 0x19A,
                         QStringLiteral("rule %1 has update kind %2, neither cascade nor restrict")
                             .arg(r.name)
                             .arg(update & 0xFFFFFF));
            r.cascade = (update & 0xFFFFFF) == 1;
            const int fieldCount = in.u16(rule + 0x19E, "a rule's field count");
            if (fieldCount < 1 || fieldCount > mostRuleFields)
                in.fault(rule + 0x19E,
                         QStringLiteral("rule %1 has %2 fields, not 1 to 16").arg(r.name).arg(fieldCount));
            r.fields = in.numbers(rule + 0x1A0, fieldCount, highestNumber(file.fields), "a rule's field");
            // These number the fields of the other table, whose field list isn't at hand, so the
            // limit is the 255 fields a table may have.
            r.referredFields = in.numbers(rule + 0x1C0, fieldCount, 255, "a rule's referred field");
            file.rules.append(r);
        }
        return;
    }
    in.span(at, referringListHeader, "the list of referring tables");
    if (referringListHeader > end - at)
        in.fault(at, QStringLiteral("the list of referring tables runs into the footer"));
    const int keyCount = in.u16(at + 0x98, "the referred key's field count");
    if (keyCount > mostRuleFields)
        in.fault(at + 0x98, QStringLiteral("the referred key has %1 fields, more than 16").arg(keyCount));
    // With a key count of 0 this list is empty, and so is the field list of each referring table
    // below, since they share the count.
    file.referredKey = in.numbers(at + 0x9A, keyCount, highestNumber(file.fields), "a referred key field");
    const int tables = in.u16(at + 0xBA, "the count of referring tables");
    const qint64 first = at + referringListHeader;
    if (qint64(tables) * referringSize > end - first)
        in.fault(at + 0xBA, QStringLiteral("%1 referring tables do not fit before the footer").arg(tables));
    for (int i = 0; i < tables; ++i) {
        const qint64 entry = first + i * referringSize;
        ReferringTable t;
        t.rule = in.text(entry, 0x40, "a referring rule's name");
        t.table = in.text(entry + 0x40, 0x52, "a referring table's name");
        if (t.table.isEmpty())
            in.fault(entry + 0x40, QStringLiteral("referring rule %1 names no table").arg(t.rule));
        t.fields = in.numbers(entry + 0x10A, keyCount, 255, "a referring table's field");
        file.referringTables.append(t);
    }
}

} // namespace

// Checks the header's offsets first, then reads the footer, the checks and the referential part,
// in that order. Any fault raises EngineError, so a caller never receives a partly filled result.
ValidityFile readValidityFrom(ByteSource& source, const QString& name, int codePage)
{
    const qint64 size = source.size();
    if (size < headerSize)
        throw EngineError(
            QStringLiteral("%1: the file is %2 bytes long, too short for a validity file").arg(name).arg(size));
    if (size > largestFile)
        throw EngineError(
            QStringLiteral("%1: the file is %2 bytes long, larger than any validity file").arg(name).arg(size));
    QByteArray bytes(size, Qt::Uninitialized);
    // The buffer starts uninitialized, so nothing may look at it unless this read succeeds.
    if (!source.read(0, bytes.data(), size))
        throw EngineError(QStringLiteral("%1: cannot read the validity file").arg(name));
    const ValBytes in(std::move(bytes), name, codePage);

    ValidityFile file;
    file.version = in.u8(1, "the header");
    if (file.version < 0x09 || file.version > 0x0B)
        in.fault(1,
                 QStringLiteral("version byte %1 is not a validity file version this reader knows").arg(file.version));
    const int checkCount = in.u8(2, "the header");
    const qint64 footer = in.u32(0x09, "the header");
    const qint64 rules = in.u32(0x0D, "the header");
    // With the test on `rules` below, this fixes the order of the parts: header, checks,
    // referential part if there is one, footer. `end - at` in the readers relies on it.
    if (footer < headerSize || footer >= size)
        in.fault(0x09, QStringLiteral("the footer offset %1 lies outside the file").arg(footer));
    if (rules != 0 && (rules < headerSize || rules >= footer))
        in.fault(
            0x0D,
            QStringLiteral("the referential part's offset %1 is not between the header and the footer").arg(rules));

    // The footer lies last but is read first, because a check's value can't be sized or decoded
    // without the type of its field.
    file.fields = readFooter(in, footer, file.tableName);
    qint64 at = headerSize;
    // An offset of 0 means there is no referential part, and the checks may then run up to the
    // footer.
    const qint64 checksEnd = rules != 0 ? rules : footer;
    // Checks have no index; `at` is carried from one call to the next to find each of them.
    for (int i = 0; i < checkCount; ++i)
        file.checks.append(readCheck(in, at, checksEnd, file.fields));
    if (rules != 0)
        readRules(in, rules, footer, file);
    return file;
}

ValidityFile readValidityFile(const QString& valPath, int codePage)
{
    FileSource source(valPath);
    // The path doubles as the name shown in messages. The bytes are copied into memory during the
    // call, so the source can close on return.
    return readValidityFrom(source, valPath, codePage);
}

// Names are compared here instead of asking for one fixed spelling, so ORDERS.VAL is found for
// orders.db on a case-sensitive file system too. If several spellings exist, the first one listed
// is returned; if none does, the result is an empty string.
QString findValidityFile(const QString& dbPath)
{
    const QFileInfo info(dbPath);
    // Only the last suffix is dropped: stock.old.db looks for stock.old.val.
    const QString wanted = info.completeBaseName() + QStringLiteral(".val");
    const QStringList names = info.absoluteDir().entryList(QDir::Files | QDir::Hidden);
    for (const QString& candidate : names)
        if (candidate.compare(wanted, Qt::CaseInsensitive) == 0)
            return info.absoluteDir().filePath(candidate);
    return {};
}

} // namespace engine::paradox
