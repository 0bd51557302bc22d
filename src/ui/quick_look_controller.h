// Previews of remote files: the program-wide list of downloaded preview
// copies (so that an unchanged file is not fetched twice, and every copy
// goes at quit), and the preview window that shows local files: images,
// text, or the words "No preview" for anything else.
#pragma once

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class QuickLookCacheController {
public:
    static std::shared_ptr<QuickLookCacheController> Shared();

    // The copy of the item (by its address, the password included, and its
    // listed date and size), while that copy still exists with the size and
    // modification time it had when added; an entry whose copy has gone or
    // changed is dropped, and the item is fetched again.
    std::optional<std::filesystem::path> FindItem(const std::string& address, int64_t date, int64_t size);
    // Appends; an older entry of the same address stays.
    void AddItem(const std::filesystem::path& file, const std::string& address, int64_t date, int64_t size);
    // Deletes every copy (and its temporary folder once empty) and empties the list.
    void DeleteAllCachedFiles();
    size_t Count() const { return mItems.size(); }

private:
    struct Item {
        std::filesystem::path file;
        std::string address;
        int64_t date;
        int64_t size;
        std::filesystem::file_time_type fileTime;
        uintmax_t fileSize;
    };
    std::vector<Item> mItems;
};

class QuickLookPanel;

class QuickLookController {
public:
    static QuickLookController& sharedController();

    // Shows the files in the panel, replacing what it showed.
    void openPreviewPanel(const QStringList& urls);
    // Closes the panel when this controller opened it.
    void closePreviewPanel();
    bool showing() const { return mShowing; }
    void setShowing(bool showing) { mShowing = showing; }
    const QStringList& urls() const { return mUrls; }
    void setUrls(const QStringList& urls) { mUrls = urls; }
    int numberOfPreviewItems() const { return int(mUrls.size()); }
    QString previewItemAtIndex(int index) const { return mUrls.value(index); }
    // The panel, once it has been made; for tests and screenshots.
    QWidget* panel() const;

private:
    bool mShowing = false;
    QStringList mUrls;
    QuickLookPanel* mPanel = nullptr;
};

// The window the controller shows.
class QuickLookPanel final : public QWidget {
    Q_OBJECT
public:
    QuickLookPanel();
    void reloadData();
    int currentIndex() const { return mIndex; }

signals:
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowItem(int index);

    int mIndex = 0;
    QStackedWidget* mPages;
    QLabel* mImage;
    QPlainTextEdit* mText;
    QLabel* mNothing;
    QLabel* mTitle;
    QPushButton* mPrevious;
    QPushButton* mNext;
};
