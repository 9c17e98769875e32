// TableReader's two ways of giving records, each an adapter over the other.
#include "tablereader.h"

#include <QDateTime>

#include <utility>

namespace engine {

namespace detail {

// Takes over from assignVariant() for the kinds not written out there, and hands those that are
// back to it, so either entry handles every kind without the two calling each other in a loop.
void assignOtherVariant(QVariant& slot, const FieldValue& value)
{
    switch (value.kind) {
    case ValueKind::Blank:
    case ValueKind::Integer:
    case ValueKind::Double:
    case ValueKind::Logical:
    case ValueKind::Date:
        assignVariant(slot, value);
        return;
    case ValueKind::Time:
        slot.setValue(QTime::fromMSecsSinceStartOfDay(int(value.integer)));
        return;
    case ValueKind::DateTime:
        // The quotient is the Julian day and the remainder the time of day: 210866806800000 gives
        // day 2440588, 1970-01-01, and 3600000 ms, 01:00:00. The split holds for values from 0 up.
        slot.setValue(QDateTime(QDate::fromJulianDay(value.integer / msPerDay),
                                QTime::fromMSecsSinceStartOfDay(int(value.integer % msPerDay)), Qt::UTC));
        return;
    case ValueKind::Text:
    case ValueKind::Decimal:
        // A string the slot holds alone is overwritten in place, keeping its
        // buffer; the slot's type is looked at without a call into Qt.
        if (slot.isDetached() && std::as_const(slot).data_ptr().type() == QMetaType::fromType<QString>()) {
            QString& text = *static_cast<QString*>(const_cast<void*>(slot.constData()));
            if (text.size() != value.text.size())
                text.resize(value.text.size());
            // data() detaches characters still shared with another QString, so a copy taken from
            // an earlier record keeps its text.
            std::copy(value.text.begin(), value.text.end(), text.data());
        } else {
            slot = value.text.toString();
        }
        return;
    case ValueKind::Bytes:
        // A deep copy, since the view may point into a buffer the reader reuses for its next
        // record.
        slot = QByteArray(value.bytes.data(), value.bytes.size());
        return;
    }
}

} // namespace detail

// A text or bytes view points into the caller's `text` or `bytes`, which must outlive the value
// and stay unchanged. An exact decimal arrives as a QString and so comes back as Text, not
// Decimal.
FieldValue valueOfVariant(const QVariant& variant, QString& text, QByteArray& bytes)
{
    FieldValue value;
    if (!variant.isValid() || variant.isNull())
        return value;
    switch (variant.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        value.kind = ValueKind::Integer;
        value.integer = variant.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        value.kind = ValueKind::Double;
        value.number = variant.toDouble();
        break;
    case QMetaType::Bool:
        value.kind = ValueKind::Logical;
        value.integer = variant.toBool() ? 1 : 0;
        break;
    case QMetaType::QDate:
        value.kind = ValueKind::Date;
        value.integer = variant.toDate().toJulianDay();
        break;
    case QMetaType::QTime:
        value.kind = ValueKind::Time;
        value.integer = variant.toTime().msecsSinceStartOfDay();
        break;
    case QMetaType::QDateTime: {
        // Converted before it is split, because date() and time() answer in the stamp's own time
        // zone.
        const QDateTime stamp = variant.toDateTime().toUTC();
        value.kind = ValueKind::DateTime;
        value.integer = stamp.date().toJulianDay() * msPerDay + stamp.time().msecsSinceStartOfDay();
        break;
    }
    case QMetaType::QByteArray:
        bytes = variant.toByteArray();
        value.kind = ValueKind::Bytes;
        value.bytes = bytes;
        break;
    default:
        text = variant.toString();
        value.kind = ValueKind::Text;
        value.text = text;
        break;
    }
    return value;
}

// Fetches through next(), so a reader whose next() is built on nextValues() must override this, or
// the two would call each other without end. At the end of the table `values` stays as it was.
bool TableReader::nextValues(FieldValues& values)
{
    if (!next(adapted_))
        return false;
    const size_t count = size_t(adapted_.size());
    values.resize(count);
    // One holder for each field: with a shared one, a later text would overwrite what an earlier
    // view points to.
    adaptedTexts_.resize(count);
    adaptedBytes_.resize(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = valueOfVariant(adapted_[qsizetype(i)], adaptedTexts_[i], adaptedBytes_[i]);
    return true;
}

// Clearing the flag lets prepare() skip this for the following records; fields outside list() then
// stay blank only while the scan passes the same vector.
void DecodedFields::blankAll(FieldValues& values)
{
    values.assign(count_, FieldValue{});
    changed_ = false;
}

} // namespace engine
