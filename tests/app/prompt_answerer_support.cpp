#include "prompt_answerer_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace tape {

namespace {

constexpr char HandledProperty[] = "tapeAnswerer.handled";

QAbstractButton* answerButton(QMessageBox& box) {
    QAbstractButton* only = nullptr;
    for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::YesRole) return button;
        if (only == nullptr) only = button;
    }
    return only;
}

}  // namespace

PromptAnswerer::PromptAnswerer(const QElapsedTimer& clock) : clock_(clock) {
    qApp->installEventFilter(this);
}

PromptAnswerer::~PromptAnswerer() {
    qApp->removeEventFilter(this);
}

QStringList PromptAnswerer::texts() const {
    QStringList texts;
    for (const Prompt& prompt : prompts_) texts << prompt.text;
    return texts;
}

bool PromptAnswerer::answered(const QString& text) const {
    return std::any_of(prompts_.begin(), prompts_.end(), [&](const Prompt& prompt) {
        return prompt.text == text && prompt.answeredMs > 0;
    });
}

bool PromptAnswerer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show) return false;
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box == nullptr || box->property(HandledProperty).toBool()) return false;
    box->setProperty(HandledProperty, true);
    Prompt prompt;
    prompt.text = box->text();
    prompt.title = box->windowTitle();
    prompt.icon = box->icon();
    prompt.position = position_ ? position_() : 0;
    prompt.shownMs = clock_.elapsed();
    prompts_.push_back(prompt);
    // Answered from the box's own event loop, once it runs.
    const std::size_t index = prompts_.size() - 1;
    QTimer::singleShot(0, box, [this, box, index] { answer(*box, index); });
    return false;
}

void PromptAnswerer::answer(QMessageBox& box, std::size_t index) {
    QPointer<QMessageBox> guard(&box);
    if (beforeAnswer_) beforeAnswer_(box, prompts_[index]);
    if (guard.isNull() || !box.isVisible()) return;
    QAbstractButton* button = answerButton(box);
    if (button == nullptr) return;
    prompts_[index].answeredMs = clock_.elapsed();
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace tape
