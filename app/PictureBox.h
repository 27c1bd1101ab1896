#pragma once

#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QString>
#include <QWidget>

namespace velmira::app {

// A picture box that sizes itself to its picture. Lines are drawn on a copy that is shown,
// so the picture itself stays as it was set, and the drawing survives being covered.
class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent);

    void SetPicture(const QImage& picture);
    // Shows the picture smoothly scaled to `size`, dropping the lines drawn so far.
    void ShowScaled(const QSize& size);
    const QImage& Picture() const { return picture_; }
    const QImage& Shown() const { return shown_; }
    void DrawLine(const QLineF& line, const QColor& colour, int pixels = 1);
    // `text` in bold white on a box of `colour`, of one height whatever the picture's scale.
    void DrawLabel(QPointF topLeft, const QString& text, const QColor& colour);

signals:
    // Positions in pixels from the top left, for any button.
    void MousePressed(QPointF position);
    void MouseMoved(QPointF position);
    void MouseReleased(QPointF position);
    void MouseDoubleClicked(QPointF position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    QImage shown_;
};

}  // namespace velmira::app
