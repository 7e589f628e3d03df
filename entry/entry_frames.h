#pragma once
// The drawn frames of the entry window: the fields have no border of their
// own and look sunken through lines drawn around them (dark above and left,
// white below and right), under a light grey line along the top.

#include <QWidget>
#include <functional>
#include <vector>

namespace mivra {

class EntryFrames : public QWidget {
    Q_OBJECT

  public:
    explicit EntryFrames(QWidget* parent);

    // The widgets to frame; `wide` gets dark lines twice as wide.
    void Frame(QWidget* widget, bool wide = false);
    // Runs on every repaint, before the frames are drawn.
    std::function<void()> on_repaint;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Framed {
        QWidget* widget;
        bool wide;
    };
    std::vector<Framed> framed_;
};

}  // namespace mivra
