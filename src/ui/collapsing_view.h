// A view whose height follows a boolean property of another object: its
// content's fitting height while the property is true, zero (and hidden)
// while it is false. The first value is applied at once; later changes
// animate for a quarter of a second. The keyboard focus that sat in the
// window before a change goes back, afterwards, to the innermost of the
// widgets that held it that can still take it.
//
// Use: view->setContentView(content) (or awakeFromNib() for a view whose
// first child is its content), then view->bindTo(model, "showsDetails").
// The property needs a NOTIFY signal.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVariantAnimation;

class CollapsingView : public QWidget {
    Q_OBJECT
public:
    explicit CollapsingView(QWidget* parent = nullptr);

    // Takes the first child widget as the content.
    void awakeFromNib();
    QWidget* contentView() const { return mContentView; }
    void setContentView(QWidget* content);

    bool expanded() const { return mExpanded; }
    // The height the view takes now: the content's fitting height when
    // expanded, else 0.
    int targetHeight() const;
    // Sets the height to targetHeight() at once.
    void updateConstraint();

    void bindTo(QObject* object, const char* property) { bindTo(object, property, true); }
    void bindTo(QObject* object, const char* property, bool animate);

    // Gives the focus to the first of the widgets, innermost first, that is
    // in this view's window, shown with all its ancestors, and takes focus.
    void restoreFirstResponder(const QList<QPointer<QWidget>>& responders);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void boundValueChanged();

private:
    void Follow();
    void Apply(bool value, bool animate);
    void Finish(const QList<QPointer<QWidget>>& responders);

    QPointer<QWidget> mContentView;
    bool mExpanded = false;
    QPointer<QObject> mBound;
    QByteArray mProperty;
    bool mAnimate = true;
    std::optional<bool> mLastValue;
    QPointer<QVariantAnimation> mAnimation;
};
