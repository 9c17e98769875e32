// TScrollEngListBox, the field list of a table box.
#include "diagram/scrolllistbox.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace diagram {

TScrollEngListBox::TScrollEngListBox(QWidget* parent) : QListWidget(parent)
{
    // Whole rows, so that the scroll position is the top index and a line end
    // moves by one row height per row scrolled.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setUniformItemSizes(true);
    QScrollBar* bar = verticalScrollBar();
    bar->setTracking(true);
    bar->installEventFilter(this);
    connect(bar, &QAbstractSlider::actionTriggered, this, &TScrollEngListBox::actionTriggered);
    connect(bar, &QAbstractSlider::sliderReleased, this, &TScrollEngListBox::thumbReleased);
    connect(bar, &QAbstractSlider::valueChanged, this, &TScrollEngListBox::valueChanged);
}

TScrollEngListBox::~TScrollEngListBox()
{
    // The base classes still move the scroll bar while they are taken down.
    QScrollBar* bar = verticalScrollBar();
    disconnect(bar, nullptr, this, nullptr);
    bar->removeEventFilter(this);
}

int TScrollEngListBox::TopIndex() const
{
    return verticalScrollBar()->value();
}

int TScrollEngListBox::ItemHeight() const
{
    if (count() > 0)
        return sizeHintForRow(0);
    return fontMetrics().height();
}

int TScrollEngListBox::rowOf(const QString& field) const
{
    for (int row = 0; row < count(); ++row) {
        if (item(row)->text() == field)
            return row;
    }
    return -1;
}

void TScrollEngListBox::setEmptyText(const QString& text)
{
    emptyText_ = text;
    viewport()->update();
}

void TScrollEngListBox::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    if (count() > 0 || emptyText_.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
}

void TScrollEngListBox::DoScroll(TScrollCode& ScrollCode, qint16& ScrollPos)
{
    if (onScroll_)
        onScroll_(this, ScrollCode, ScrollPos);
}

void TScrollEngListBox::scrolled(TScrollCode code)
{
    qint16 pos = qint16(verticalScrollBar()->value());
    DoScroll(code, pos);
    LastTopIndex = qint16(TopIndex());
}

void TScrollEngListBox::actionTriggered(int action)
{
    QScrollBar* bar = verticalScrollBar();
    const int before = bar->value();
    {
        // Let the rows move now; the scroll bar would only do it after us.
        applyingAction_ = true;
        bar->setValue(bar->sliderPosition());
        applyingAction_ = false;
    }
    TScrollCode code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        code = TScrollCode::LineUp;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = TScrollCode::LineDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = TScrollCode::PageUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = TScrollCode::PageDown;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = TScrollCode::Top;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = TScrollCode::Bottom;
        break;
    case QAbstractSlider::SliderMove:
        if (bar->isSliderDown()) {
            code = TScrollCode::ThumbTrack;
            break;
        }
        // The wheel: lines in the direction of the move; a wheel at the end
        // of the rows scrolls nothing and asks nothing.
        if (bar->value() == before)
            return;
        code = bar->value() < before ? TScrollCode::LineUp : TScrollCode::LineDown;
        break;
    default:
        return;
    }
    scrolled(code);
    if (buttonHeld_)
        gestureOpen_ = true;
    else
        scrolled(TScrollCode::EndScroll);
}

void TScrollEngListBox::thumbReleased()
{
    scrolled(TScrollCode::ThumbPosition);
    gestureOpen_ = true;
}

void TScrollEngListBox::valueChanged()
{
    if (applyingAction_)
        return;
    // Rows moved without a request of the scroll bar (keyboard, program).
    scrolled(TScrollCode::ThumbPosition);
    if (buttonHeld_)
        gestureOpen_ = true;
    else
        scrolled(TScrollCode::EndScroll);
}

void TScrollEngListBox::endGesture()
{
    if (gestureOpen_)
        scrolled(TScrollCode::EndScroll);
    gestureOpen_ = false;
}

bool TScrollEngListBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != verticalScrollBar() || redelivering_)
        return QListWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::MiddleButton)
            buttonHeld_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease && buttonHeld_) {
        // The scroll bar first ends a thumb drag (ThumbPosition); the gesture's
        // EndScroll comes after that.
        redelivering_ = true;
        QCoreApplication::sendEvent(watched, event);
        redelivering_ = false;
        buttonHeld_ = false;
        endGesture();
        return true;
    }
    return QListWidget::eventFilter(watched, event);
}

} // namespace diagram
