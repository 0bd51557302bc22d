// A drop target of the mirror window: it takes a shortcut or remote item
// (the shortcut type) and, when it accepts local items, one local folder
// (text/uri-list), and tells its delegate what happens to it. It draws
// nothing of its own; the widgets inside it show the side it stands for.
#pragma once

#include "shortcuts/shortcut.h"

#include <QUrl>
#include <QWidget>

class MirrorSetupView;

// What a drop view tells the window, in the order a drag runs.
class MirrorSetupViewDelegate {
public:
    virtual ~MirrorSetupViewDelegate() = default;
    virtual void mirrorSetupViewDidReceiveLocalItemDrag(MirrorSetupView* view, const QUrl& url) = 0;
    virtual void mirrorSetupViewDidReceiveRemoteItemDrag(MirrorSetupView* view,
                                                         const Utilities::required_ptr<Shortcut>& shortcut) = 0;
    virtual void localItemDragDidEnterMirrorSetupView(MirrorSetupView* view) = 0;
    virtual void remoteItemDragDidEnterMirrorSetupView(MirrorSetupView* view) = 0;
    virtual void dragDidExitMirrorSetupView(MirrorSetupView* view) = 0;
};

class MirrorSetupView : public QWidget {
    Q_OBJECT
public:
    MirrorSetupView(QWidget* parent, bool acceptLocalItems);

    bool acceptLocalItems() const { return mAcceptLocalItems; }
    void setAcceptLocalItems(bool accept) { mAcceptLocalItems = accept; }
    bool inDrag() const { return mInDrag; }
    void setInDrag(bool inDrag);
    MirrorSetupViewDelegate* delegate() const { return mDelegate; }
    void setDelegate(MirrorSetupViewDelegate* delegate) { mDelegate = delegate; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool mAcceptLocalItems;
    bool mInDrag = false;
    MirrorSetupViewDelegate* mDelegate = nullptr;
};
