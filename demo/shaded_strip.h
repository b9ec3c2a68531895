#pragma once

#include <QImage>
#include <QWidget>

namespace velorin {

// The shaded background of the tool bar and of the left panel's header: a
// 6 x 30 pixel strip running from white at the top through light greys to
// RGB (175, 175, 174) at the bottom, stretched over the widget.
class ShadedStrip : public QWidget {
    Q_OBJECT
public:
    explicit ShadedStrip(QWidget* parent = nullptr);

    // The unstretched strip.
    static const QImage& Strip();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velorin
