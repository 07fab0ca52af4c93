#pragma once
// Answers the program's message boxes as a user at the deck would: it notes each box as
// it is shown (text, title, icon, when), lets the test act while it is open (insert the
// asked disc, take a picture), then clicks its button: Yes where there is one, else the
// box's only button.

#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace tape {

struct Prompt {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int position = 0;  // what the test's position source gave when the box came up
    qint64 shownMs = 0;
    qint64 answeredMs = 0;
    qint64 openMs() const { return answeredMs - shownMs; }
};

class PromptAnswerer : public QObject {
  public:
    // Watches every box the application shows from now on; times count on clock.
    explicit PromptAnswerer(const QElapsedTimer& clock);
    ~PromptAnswerer() override;

    // Runs while the box is open, right before it is answered.
    void setBeforeAnswer(std::function<void(QMessageBox&, const Prompt&)> action) {
        beforeAnswer_ = std::move(action);
    }
    void setPositionSource(std::function<int()> source) { position_ = std::move(source); }

    const std::vector<Prompt>& prompts() const { return prompts_; }
    QStringList texts() const;
    bool answered(const QString& text) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void answer(QMessageBox& box, std::size_t index);

    const QElapsedTimer& clock_;
    std::function<void(QMessageBox&, const Prompt&)> beforeAnswer_;
    std::function<int()> position_;
    std::vector<Prompt> prompts_;
};

}  // namespace tape
