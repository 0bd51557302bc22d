// The About window: the program's icon and name, its version ("Version %@"
// of "com.ludralabs.Ludra.ShortVersionString") and copyright line, and
// buttons for the credits (the help book's "About:Credits"), a mail to the
// support address and the web site. One window for the run, made on first
// use.
#pragma once

#include <QWidget>

class QLabel;

class AboutWindowController : public QWidget {
public:
    // Null until the window is first shown.
    static AboutWindowController* Instance();

    // Refills the fields from the information dictionary.
    void FillFields();

    void displayCredits();
    void emailSupport();
    void visitWebsite();

private:
    friend void ShowAboutWindow();
    AboutWindowController();

    QLabel* mVersion = nullptr;
    QLabel* mCopyright = nullptr;
};

// Makes the window on first use, fills it and brings it to the front.
void ShowAboutWindow();
