// Icons as the program shows them: local files by their MIME type's theme
// icon, the program's own images from the bundle (with their failures),
// theme icons the theme lacks, and badges drawn over icons.
#include "ui/icon.h"

#include "core/error.h"
#include "system/file_ref.h"
#include "support/test_home.h"
#include "ui/ui_test_support.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using Utilities::Icon;

// Writes a square of one colour, creating the folders above it. The assertion returns from this
// helper alone; the caller goes on after a failed save.
void WriteSquare(const fs::path& path, int size, QColor color)
{
    fs::create_directories(path.parent_path());
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

// A bundle of the program's images copied from the build's resource folder,
// with one file that is no image, made the main bundle before any test
// asks for it; and an icon theme "fixture" with four icons of 16 pixels.
class IconEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const fs::path bundle = test_support::TestHome() / "bundle";
        // The shipped folder is read before the same variable is pointed at the copy further down.
        // In the other order the copy would be made from itself.
        const char* shipped = std::getenv("LUDRA_RESOURCE_DIR");
        ASSERT_NE(shipped, nullptr);
        fs::create_directories(bundle / "images");
        for (const auto& entry : fs::directory_iterator(fs::path(shipped) / "images")) {
            fs::copy_file(entry.path(), bundle / "images" / entry.path().filename());
        }
        // The file exists but cannot be decoded, so loading it fails differently from loading a
        // name with no file.
        test_support::WriteFile(bundle / "images" / "broken.png", "no image");
        ::setenv("LUDRA_RESOURCE_DIR", bundle.c_str(), 1);

        // Pixmaps need a running GUI application, so it is created before the theme is set and any
        // icon is drawn.
        ui_test::EnsureApplication();
        const fs::path themes = test_support::TestHome() / "icons";
        // Only the directories listed in the index belong to the theme. An icon for another
        // context needs its directory added both to Directories and as a section of its own.
        test_support::WriteFile(themes / "fixture" / "index.theme",
                                "[Icon Theme]\nName=fixture\nDirectories=16x16/mimetypes,16x16/places\n\n"
                                "[16x16/mimetypes]\nSize=16\nType=Fixed\n\n"
                                "[16x16/places]\nSize=16\nType=Fixed\n");
        // Each icon has its own colour, so one pixel is enough to tell which of them was drawn.
        WriteSquare(themes / "fixture" / "16x16" / "mimetypes" / "text-plain.png", 16, Qt::red);
        WriteSquare(themes / "fixture" / "16x16" / "mimetypes" / "image-x-generic.png", 16, Qt::green);
        WriteSquare(themes / "fixture" / "16x16" / "mimetypes" / "application-pdf.png", 16, Qt::yellow);
        WriteSquare(themes / "fixture" / "16x16" / "places" / "folder.png", 16, Qt::blue);
        QIcon::setThemeSearchPaths({QString::fromStdString(themes.string())});
        QIcon::setThemeName("fixture");
    }
};

// Registered during static initialization, ahead of RUN_ALL_TESTS, which runs SetUp before the
// first test. GoogleTest owns the environment and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new IconEnvironment);

// The two codes are the same for each image made here, so the name alone tells one image from
// another.
Icon ProgramImage(const char* name)
{
    return Utilities::LoadBundleIcon(Utilities::MakeFourCharCode("LdRa"), Utilities::MakeFourCharCode("Unkn"), name);
}

// Draws the icon at the given size and reads one pixel. The point has to lie inside the pixmap,
// which QIcon may return smaller than asked but not larger; outside it the colour is invalid and
// equals none of the expected ones.
QColor ColorAt(const QIcon& icon, int size, int x, int y)
{
    return icon.pixmap(size, size).toImage().pixelColor(x, y);
}

TEST(IconForFileTest, ItemsGetTheirMimeTypesThemeIconOrTheGenericOne)
{
    const auto folder = test_support::MakeScratchFolder();
    fs::create_directory(folder / "photos");
    test_support::WriteFile(folder / "notes.txt", "text");
    // The contents are plain text, so the expected image icon shows that the file's extension
    // decides here.
    test_support::WriteFile(folder / "photo.jpg", "not really");
    // With no extension, only the leading "%PDF-" can identify the type.
    test_support::WriteFile(folder / "report", "%PDF-1.4\n");
    // The length is given because the text begins with a NUL; without it the string would end
    // there and the file would be empty.
    test_support::WriteFile(folder / "data.zzqq", std::string("\0\1\2\3", 4));
    // QIcon has no equality operator, so the icons are compared as pictures of the same size.
    const QImage standardFile = QApplication::style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16).toImage();
    const struct {
        const char* name;
        const char* themeName;  // empty: the style's standard file icon
    } cases[] = {
        {"notes.txt", "text-plain"},       // the theme has the type's own icon
        {"photo.jpg", "image-x-generic"},  // it has only the generic one
        {"photos", "folder"},
        {"report", "application-pdf"},     // a PDF by its contents
        {"data.zzqq", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QIcon icon = Utilities::IconForFile(Utilities::FileRef((folder / c.name).string(), false));
        // This covers the fallback row too: the style's standard icon has no theme name, so the
        // empty name in the table must match.
        EXPECT_EQ(icon.name().toStdString(), c.themeName);
        if (*c.themeName == '\0') {
            EXPECT_EQ(icon.pixmap(16, 16).toImage(), standardFile);
        }
    }
}

TEST(IconForFileTest, ItemThatIsGoneRaisesFileNotFound)
{
    const auto path = test_support::MakeScratchFolder() / "gone.txt";
    test_support::WriteFile(path, "x");
    // The reference is made while the file still exists. That way the error comes from looking up
    // the icon, not from making the reference.
    const Utilities::FileRef gone(path.string(), false);
    fs::remove(path);
    try {
        Utilities::IconForFile(gone);
        ADD_FAILURE() << "no error";
    } catch (const OSError& error) {
        // The code is compared as well, since an OSError with another code would mean a different
        // failure.
        EXPECT_EQ(error.GetCode(), -43);
    }
}

TEST(SystemIconTest, TheSystemsOwnCodesHaveTheirThemeIcons)
{
    using Utilities::MakeFourCharCode;
    const struct {
        Utilities::FourCharCode type;
        const char* name;
    } cases[] = {
        {MakeFourCharCode("APPL"), "application-x-executable"},  // the generic application
        {MakeFourCharCode("docu"), "text-x-generic"},            // the generic document
        {MakeFourCharCode("abdg"), "emblem-symbolic-link"},      // the alias badge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Icon(MakeFourCharCode("macs"), c.type).Name(), c.name);
    }
    try {
        // The constructor itself has to raise: unknown codes fail when the icon value is made, not
        // when it is drawn.
        Icon(MakeFourCharCode("macs"), MakeFourCharCode("zzzz"));
        ADD_FAILURE() << "no icon for codes the system does not register";
    } catch (const OSError& error) {
        EXPECT_EQ(error.GetCode(), -2582);
    }
}

// A name the theme lacks still gives a usable icon: the directory type gets the style's folder and
// other names its file icon. The fixture theme has "folder" but not "inode-directory", so that row
// takes the fallback.
TEST(QIconFromIconTest, ThemeIconsAndTheStylesStandardIconsForNamesTheThemeLacks)
{
    EXPECT_EQ(ColorAt(Utilities::QIconFromIcon(Icon("text-plain")), 16, 8, 8), QColor(Qt::red));
    EXPECT_EQ(ColorAt(Utilities::QIconFromIcon(Icon("folder")), 16, 8, 8), QColor(Qt::blue));
    const auto style = QApplication::style();
    const struct {
        const char* name;
        QStyle::StandardPixmap standard;
    } missing[] = {
        {"inode-directory", QStyle::SP_DirIcon},
        {"application-x-generic", QStyle::SP_FileIcon},
        {"no-such-icon", QStyle::SP_FileIcon},
    };
    for (const auto& c : missing) {
        SCOPED_TRACE(c.name);
        const QIcon icon = Utilities::QIconFromIcon(Icon(c.name));
        // Stops here for a null icon, whose empty picture would only give a less clear mismatch
        // below.
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.pixmap(16, 16).toImage(), style->standardIcon(c.standard).pixmap(16, 16).toImage());
    }
}

// A style whose folder icon is a green square.
class GreenFolderStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap kind, const QStyleOption* option, const QWidget* widget) const override
    {
        // Everything but the folder goes to the base style, so the widgets and other icons look as
        // before.
        if (kind != SP_DirIcon) return QProxyStyle::standardIcon(kind, option, widget);
        QPixmap square(16, 16);
        square.fill(Qt::green);
        return QIcon(square);
    }
};

TEST(StandardIconTest, TheIconsFollowTheApplicationsStyle)
{
    // The name is kept and not the pointer, because setStyle deletes the application's previous
    // style.
    const QString original = QApplication::style()->name();
    const QImage before = Utilities::StandardIcon(QStyle::SP_DirIcon).pixmap(16, 16).toImage();
    EXPECT_EQ(before, QApplication::style()->standardIcon(QStyle::SP_DirIcon).pixmap(16, 16).toImage());
    // The proxy wraps a new instance of the same style and owns it; the application owns the
    // proxy.
    QApplication::setStyle(new GreenFolderStyle(QStyleFactory::create(original)));
    EXPECT_EQ(ColorAt(Utilities::StandardIcon(QStyle::SP_DirIcon), 16, 8, 8), QColor(Qt::green));
    QApplication::setStyle(original);
    // Getting the first picture back shows that no green square was kept from the style in
    // between.
    EXPECT_EQ(Utilities::StandardIcon(QStyle::SP_DirIcon).pixmap(16, 16).toImage(), before);
}

TEST(LoadBundleImageTest, ShippedImagesLoadAndMissingOrBrokenOnesRaise)
{
    for (const char* name : {"mysteryitem", "multiselection", "ludrabadge"}) {
        SCOPED_TRACE(name);
        const QIcon icon = Utilities::LoadBundleImage(name);
        // The list must hold exactly this one size, so a shipped image of another size or with
        // extra sizes fails.
        EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(128, 128)});
        EXPECT_FALSE(Utilities::QIconFromIcon(ProgramImage(name)).isNull());
    }
    try {
        Utilities::LoadBundleImage("no-such-image");
        ADD_FAILURE() << "no error for a missing image";
    } catch (const OSError& error) {
        // A missing file gives an OSError with a code, while the broken file below gives a
        // runtime_error with a message.
        EXPECT_EQ(error.GetCode(), -108);
    }
    try {
        Utilities::LoadBundleImage("broken");
        ADD_FAILURE() << "no error for a broken image";
    } catch (const OSError&) {
        ADD_FAILURE() << "OSError for a broken image";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Icon resource broken not found");
    }
}

TEST(CompositeIconsTest, BadgeCoversTheLowerRightQuarterAtEverySize)
{
    // The sources have 64 pixels, so the sizes 16 and 32 also test the scaled drawing.
    QPixmap red(64, 64), blue(64, 64);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    const QIcon composite = Utilities::CompositeQIcons(QIcon(red), QIcon(blue));
    for (int size : {16, 32, 64}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(ColorAt(composite, size, 1, 1), QColor(Qt::red));
        EXPECT_EQ(ColorAt(composite, size, size - 1, 1), QColor(Qt::red));
        EXPECT_EQ(ColorAt(composite, size, 1, size - 1), QColor(Qt::red));
        // The two points on either side of the middle fix the badge's edge: at size 16, (7, 7) is
        // still the base icon and (8, 8) is already the badge.
        EXPECT_EQ(ColorAt(composite, size, size / 2 - 1, size / 2 - 1), QColor(Qt::red));
        EXPECT_EQ(ColorAt(composite, size, size / 2, size / 2), QColor(Qt::blue));
        EXPECT_EQ(ColorAt(composite, size, size - 1, size - 1), QColor(Qt::blue));
    }
}

TEST(CompositeIconsTest, IconValuesWithABadgeAreDrawnWithIt)
{
    const Icon badged = Utilities::CompositeIcons(Icon("text-plain"), Icon("folder"));
    const QIcon drawn = Utilities::QIconFromIcon(badged);
    EXPECT_EQ(ColorAt(drawn, 16, 2, 2), QColor(Qt::red));
    // In 16 pixels the badge takes 8 to 15 both ways, so (13, 13) lies well inside it and (2, 2)
    // well outside.
    EXPECT_EQ(ColorAt(drawn, 16, 13, 13), QColor(Qt::blue));

    // The program's badge image, named by a composition that keeps only names.
    const Icon programBadge = Utilities::CompositeIcons(Icon("text-plain"), ProgramImage("ludrabadge"));
    // At size 64 the badge's quarter begins at 32, which puts (48, 48) in its middle.
    EXPECT_NE(ColorAt(Utilities::QIconFromIcon(programBadge), 64, 48, 48), QColor(Qt::red));

    // A badge that is nowhere is left out.
    const Icon lostBadge = Utilities::CompositeIcons(Icon("text-plain"), Icon("no-such-badge"));
    EXPECT_EQ(ColorAt(Utilities::QIconFromIcon(lostBadge), 16, 13, 13), QColor(Qt::red));
}

}  // namespace
