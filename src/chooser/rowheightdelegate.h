// Draws a list's rows at a fixed height, as the original list boxes had a
// set item height, and optionally with a line under each row.
#pragma once

#include <QStyledItemDelegate>

namespace chooser {

class RowHeightDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    RowHeightDelegate(int height, bool rowLines, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int height_;
    bool rowLines_;
};

} // namespace chooser
