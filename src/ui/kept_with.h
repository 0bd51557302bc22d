// An object of ours that belongs to a Qt object: a controller that serves a
// menu lives exactly as long as the menu, and goes with it.
#pragma once

#include <QObject>

#include <memory>
#include <utility>

namespace ui_detail {

// A child of the Qt object that owns the object of ours: Qt deletes its
// children with it.
template <class T>
class KeptObject final : public QObject {
public:
    KeptObject(QObject& owner, std::unique_ptr<T> object) : QObject(&owner), mObject(std::move(object)) {}

private:
    std::unique_ptr<T> mObject;
};

}  // namespace ui_detail

// Hands the object to the owner: it is destroyed when the owner is.
template <class T>
void KeepWith(QObject& owner, std::unique_ptr<T> object)
{
    new ui_detail::KeptObject<T>(owner, std::move(object));
}
