// One observable boolean of a window controller: the layout (a collapsing
// view, a control's visibility or enabling) follows it through its
// "value" property, and code changes the flag, not the layout.
#pragma once

#include <QObject>

class ObservableFlag : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit ObservableFlag(bool value, QObject* parent) : QObject(parent), mValue(value) {}

    bool value() const { return mValue; }
    void setValue(bool value)
    {
        if (value == mValue) return;
        mValue = value;
        emit valueChanged(value);
    }

signals:
    void valueChanged(bool value);

private:
    bool mValue;
};
