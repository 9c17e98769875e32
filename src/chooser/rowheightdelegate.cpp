// Fixed row height and row lines for the chooser's lists.

#include "rowheightdelegate.h"

#include <QPainter>

namespace chooser {

RowHeightDelegate::RowHeightDelegate(int height, bool rowLines, QObject* parent)
    : QStyledItemDelegate(parent), height_(height), rowLines_(rowLines)
{
}

QSize RowHeightDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The width still follows the row's text; only the height ignores font and style.
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
}

void RowHeightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base paints first, or the row's background would cover the line.
    QStyledItemDelegate::paint(painter, option, index);
    if (!rowLines_)
        return;
    // The painter is shared with the rows that follow, so its pen is restored. The line takes the
    // row's own last pixel row: y 15 for a 16-pixel row at 0.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

} // namespace chooser
