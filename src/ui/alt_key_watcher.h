// Reports the Alt key going down and up while a menu has the keyboard, so
// the menu can show its alternates while the key is held (Alt stands for
// the Option key of menus here). The key is kept from the menu: a menu
// opened from the menu bar would otherwise close on Alt, taking the
// alternates with it. Install it as an event filter of the menu.
#pragma once

#include <QObject>

#include <functional>

class AltKeyWatcher final : public QObject {
public:
    explicit AltKeyWatcher(std::function<void(bool down)> changed, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(bool)> mChanged;
};
