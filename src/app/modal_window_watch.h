// Alerts and sheets wait for the user, and the launches that handed the
// program an address or a document wait for its answer: the watch answers
// those launches as a modal window (an alert, a sheet, a panel) comes on
// screen, so that a question on screen never holds a sender. What happens
// next is the window's (AppleEventManager::AnswerWaitingSenders).
#pragma once

#include <QObject>

class ModalWindowWatch final : public QObject {
public:
    // Watches every window of the application from here to its end.
    ModalWindowWatch();
    ~ModalWindowWatch() override;
    ModalWindowWatch(const ModalWindowWatch&) = delete;
    ModalWindowWatch& operator=(const ModalWindowWatch&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
