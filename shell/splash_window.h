#pragma once
#include <QDialog>

namespace mivra {

// Form5: borderless and white with a red frame, shown while start-up waits.
class SplashWindow : public QDialog {
    Q_OBJECT
  public:
    explicit SplashWindow(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace mivra
