#include "ui/window_lookup.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>

namespace {

class DocumentWindow : public QWidget {};
class SpecialDocumentWindow : public DocumentWindow {};
class OtherWindow : public QWidget {};
class Panel : public QDialog {};

class WindowLookupTest : public ::testing::Test, ui_test::WithApplication {
protected:
    static void Activate(QWidget& window)
    {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST_F(WindowLookupTest, FindsTheFirstWindowOfTheClassOrASubclass)
{
    EXPECT_EQ(FindWindowOfControllerClass<DocumentWindow>(), nullptr);
    OtherWindow other;
    SpecialDocumentWindow special;
    EXPECT_EQ(FindWindowOfControllerClass<DocumentWindow>(), &special);
    EXPECT_EQ(FindWindowOfControllerClass<OtherWindow>(), &other);
    EXPECT_EQ(FindWindowOfControllerClass<Panel>(), nullptr);
}

TEST_F(WindowLookupTest, APanelThatIsKeyDoesNotHideTheMainWindow)
{
    DocumentWindow document;
    Activate(document);
    EXPECT_EQ(KeyOrMainWindowOfControllerClass<DocumentWindow>(), &document);
    EXPECT_EQ(MainWindow(), &document);

    Panel panel;
    Activate(panel);
    EXPECT_EQ(QApplication::activeWindow(), &panel);
    EXPECT_EQ(KeyOrMainWindowOfControllerClass<DocumentWindow>(), &document) << "the main window behind the panel";
    EXPECT_EQ(KeyOrMainWindowOfControllerClass<Panel>(), &panel) << "the key window";
    EXPECT_EQ(KeyOrMainWindowOfControllerClass<OtherWindow>(), nullptr);

    OtherWindow other;
    Activate(other);
    EXPECT_EQ(KeyOrMainWindowOfControllerClass<DocumentWindow>(), nullptr) << "another main window";
    other.hide();
    EXPECT_EQ(MainWindow(), nullptr) << "a hidden main window is none";
}

}  // namespace
