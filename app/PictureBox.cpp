#include "app/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace velmira::app {

namespace {

// The outlines' numbers: digits as tall as a line of small print at any scale.
constexpr int kLabelTextPixels = 16;
constexpr int kLabelPadding = 2;

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // Moves are reported with or without a button, as the drawing flag alone decides.
    setMouseTracking(true);
}

void PictureBox::SetPicture(const QImage& picture) {
    picture_ = picture;
    // Shown opaque on white, as the saved bitmap is; indexed GIF pictures become paintable.
    shown_ = QImage(picture.size(), QImage::Format_RGB32);
    shown_.fill(Qt::white);
    QPainter painter(&shown_);
    painter.drawImage(0, 0, picture);
    painter.end();
    setFixedSize(picture.size());
    update();
}

void PictureBox::ShowScaled(const QSize& size) {
    QImage opaque(picture_.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, picture_);
    painter.end();
    shown_ = opaque.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    setFixedSize(shown_.size());
    update();
}

void PictureBox::DrawLine(const QLineF& line, const QColor& colour, int pixels) {
    if (shown_.isNull()) return;
    QPainter painter(&shown_);
    // One pixel wide unless asked for more, whatever the scale.
    painter.setPen(QPen(colour, pixels > 1 ? pixels : 0));
    painter.drawLine(line);
    painter.end();
    update();
}

void PictureBox::DrawLabel(QPointF topLeft, const QString& text, const QColor& colour) {
    if (shown_.isNull()) return;
    QPainter painter(&shown_);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(kLabelTextPixels);
    painter.setFont(font);
    const QRectF box =
        QRectF(topLeft, QSizeF(painter.fontMetrics().horizontalAdvance(text) + 2 * kLabelPadding,
                               kLabelTextPixels + 2 * kLabelPadding));
    painter.fillRect(box, colour);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.end();
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, shown_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    emit MousePressed(event->position());
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMoved(event->position());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    emit MouseReleased(event->position());
}

// The second press of a double-click still starts a drawing, as any press does.
void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    emit MousePressed(event->position());
    emit MouseDoubleClicked(event->position());
}

}  // namespace velmira::app
