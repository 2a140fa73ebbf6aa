#pragma once
// The picture control: shows the window's bitmap at its top-left corner, as it stands, also
// while a pass is still drawing on it. The bitmap is in the view's device pixels, which it
// shows one to one at any desktop scale.

#include <QImage>
#include <QWidget>
#include <memory>

namespace ui {

class PictureView final : public QWidget {
public:
    explicit PictureView(QWidget* parent) : QWidget(parent) {}

    void SetBitmap(std::shared_ptr<const QImage> bitmap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const QImage> bitmap_;
};

}  // namespace ui
