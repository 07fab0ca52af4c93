#pragma once
// The deck's frequency response as a plot: a dB axis against a logarithmic frequency axis
// from 31.5 Hz to 16 kHz, one curve per channel and a legend ("Izquierdo", "Derecho").

#include <QWidget>
#include <vector>

#include "deck/deck_analysis.h"

namespace windows {

class ResponsePlot : public QWidget {
    Q_OBJECT
  public:
    explicit ResponsePlot(QWidget* parent = nullptr);

    // The bands to draw; none: the axes alone.
    void setResponse(std::vector<deck::Band> bands);
    const std::vector<deck::Band>& response() const { return bands_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The lowest and highest dB of the axis as it is drawn now.
    double bottomDb() const { return bottomDb_; }
    double topDb() const { return topDb_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<deck::Band> bands_;
    double bottomDb_ = -6.0;
    double topDb_ = 6.0;
};

}  // namespace windows
