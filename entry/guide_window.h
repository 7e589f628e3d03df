#pragma once
// The guide window (Form6): a small light-yellow window with five lines of
// instruction, shown over the lower entry rows while the entry fields hold
// the guide's example. It does not block the main window.

#include <QWidget>
#include <array>

class QLabel;

namespace mivra {

class MainWindow;

class GuideWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kLabelCount = 5;

    // Placed relative to the main window, which owns it.
    explicit GuideWindow(MainWindow& window);

    // Label1 ... Label5.
    QLabel* label(int number) const { return labels_[static_cast<std::size_t>(number - 1)]; }

  private:
    std::array<QLabel*, kLabelCount> labels_{};
};

}  // namespace mivra
