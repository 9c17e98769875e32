// useStandInFonts and standardIcon: the main window's fonts named by their
// installed stand-ins, and Qt's standard pictures read without image plugins.
#include "platform/fonts.h"
#include "platform/standardicon.h"

#include <QApplication>
#include <QGlyphRun>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void designedFontsOfChildrenNameTheirStandIns_data()
    {
        QTest::addColumn<QString>("designed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Wide Latin") << "Wide Latin" << QStringList{"URW Bookman", "C059", "Miriam CLM"};
        QTest::newRow("any case") << "wide latin" << QStringList{"URW Bookman", "C059", "Miriam CLM"};
        QTest::newRow("System Hebrew") << "System Hebrew"
                                       << QStringList{"Liberation Sans", "Miriam CLM", "DejaVu Sans"};
        QTest::newRow("not designed") << "DejaVu Serif" << QStringList{"DejaVu Serif"};
    }

    void designedFontsOfChildrenNameTheirStandIns()
    {
        QFETCH(QString, designed);
        QFETCH(QStringList, expected);
        QWidget window;
        window.setFont(QFont(QStringLiteral("System"), 10));
        auto* label = new QLabel(&window);
        // Each property differs from the default or from the window's font (15 points against 10),
        // so a font rebuilt from the family names alone would fail the checks below.
        QFont font(designed, 15);
        font.setBold(true);
        font.setItalic(true);
        font.setUnderline(true);
        font.setStyleStrategy(QFont::NoFontMerging);
        label->setFont(font);
        auto* plain = new QLabel(&window);

        platform::useStandInFonts(window);

        QCOMPARE(label->font().families(), expected);
        QCOMPARE(label->font().pointSize(), 15);
        QVERIFY(label->font().bold());
        QVERIFY(label->font().italic());
        QVERIFY(label->font().underline());
        QCOMPARE(label->font().styleStrategy(), QFont::NoFontMerging);
        // The window measured its texts in its own font; a child without a
        // font of its own keeps following it.
        QCOMPARE(window.font().family(), QStringLiteral("System"));
        // The family name alone would not show this: a label given its own copy of the window's
        // font would also report System. Qt sets WA_SetFont when a widget gets a font of its own.
        QVERIFY(!plain->testAttribute(Qt::WA_SetFont));
        QCOMPARE(plain->font().family(), QStringLiteral("System"));
    }

    // Digits are drawn by the family that draws the Latin letters, in Latin
    // and in Hebrew texts alike: a Hebrew font without Latin letters first in
    // a list drew "Haifa 1992" with bold DejaVu letters and thin Miriam digits.
    void digitsComeFromTheLatinLettersFamily_data()
    {
        QTest::addColumn<QString>("designed");
        // The rows come from the substitution table itself, so a new entry is tested without a
        // change here.
        for (const platform::FontSubstitute& substitute : platform::fontSubstitutes())
            QTest::newRow(substitute.designedName) << QString::fromLatin1(substitute.designedName);
    }
    void digitsComeFromTheLatinLettersFamily()
    {
        QFETCH(QString, designed);
        QFont font;
        font.setFamilies(platform::standInsFor(designed));
        font.setPointSize(8);
        font.setBold(true);
        // Returns the distinct families that draw the given range of characters. The families a
        // font asks for say nothing about fallback, so the text is laid out and the raw font of
        // each glyph run is read. A line must be created first, as glyph runs exist only for
        // laid-out lines.
        const auto families = [&font](const QString& text, int from, int length) {
            QTextLayout layout(text, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            QStringList names;
            for (const QGlyphRun& run : layout.glyphRuns(from, length))
                names.append(run.rawFont().familyName().toCaseFolded());
            // One family can supply several runs; what counts is how many different families took
            // part.
            names.removeDuplicates();
            return names;
        };
        // In "Haifa 1992" the letters are at 0 to 4, the space at 5 and the digits at 6 to 9. The
        // Hebrew word has four letters, so its digits start at 5.
        const QStringList letters = families(QStringLiteral("Haifa 1992"), 0, 5);
        // Exactly one family must draw the letters, or there is no single family for the digits to
        // match.
        QCOMPARE(letters.size(), 1);
        QCOMPARE(families(QStringLiteral("Haifa 1992"), 6, 4), letters);
        QCOMPARE(families(QStringLiteral("\u05D7\u05D9\u05E4\u05D4 1992"), 5, 4), letters);
    }

    void linkIconIsTheStylesPicture_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QIcon::Mode>("mode");
        // Four sizes in two modes give eight rows, named like "16 normal".
        for (const int size : {16, 32, 48, 128})
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                QTest::addRow("%d %s", size, mode == QIcon::Normal ? "normal" : "disabled") << size << mode;
    }

    void linkIconIsTheStylesPicture()
    {
        QFETCH(int, size);
        QFETCH(QIcon::Mode, mode);
        QStyle* style = QApplication::style();
        const QIcon quick = platform::standardIcon(*style, QStyle::SP_FileLinkIcon);
        const QIcon original = style->standardIcon(QStyle::SP_FileLinkIcon);
        QVERIFY(!quick.isNull());
        QCOMPARE(quick.availableSizes(), original.availableSizes());
        const QImage expected = original.pixmap(QSize(size, size), mode).toImage();
        // Without this check two null images would compare equal and the row would pass with
        // nothing drawn.
        QVERIFY(!expected.isNull());
        QCOMPARE(quick.pixmap(QSize(size, size), mode).toImage(), expected);
    }

    // One icon asked for sizes in turn, each read only when first needed,
    // paints each size as the style's icon of all its sizes does: pixmaps at
    // both pixel ratios, every mode, its actual size and painting into a
    // rectangle.
    void linkIconAskedSizeAfterSizeIsTheStylesPicture_data()
    {
        // The order within a row matters, as the sizes are asked of the same icon one after the
        // other. The rows start large, small and in between, and go both up and down afterwards.
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("large first") << QList<int>{128, 20, 16, 200, 8, 64};
        QTest::newRow("small first") << QList<int>{8, 17, 33, 129, 24, 16};
        QTest::newRow("between the pictures") << QList<int>{40, 100, 31, 12};
    }
    void linkIconAskedSizeAfterSizeIsTheStylesPicture()
    {
        QFETCH(QList<int>, sizes);
        QStyle* style = QApplication::style();
        // Created once per row and kept for the whole loop, so later sizes meet whatever earlier
        // requests left in the icon. Creating it inside the loop would test only first requests.
        const QIcon quick = platform::standardIcon(*style, QStyle::SP_FileLinkIcon);
        const QIcon original = style->standardIcon(QStyle::SP_FileLinkIcon);
        for (const int side : sizes) {
            const QSize size(side, side);
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                // Names the failing case, for example "128 mode 1" for the disabled picture at
                // 128, since one row makes many comparisons: six sizes, four modes and two ratios
                // are 48 pixmap pairs.
                const QByteArray where = QByteArray::number(side) + " mode " + QByteArray::number(int(mode));
                QCOMPARE(quick.actualSize(size, mode), original.actualSize(size, mode));
                for (const qreal ratio : {1.0, 2.0}) {
                    const QPixmap expected = original.pixmap(size, ratio, mode);
                    const QPixmap actual = quick.pixmap(size, ratio, mode);
                    QVERIFY2(!expected.isNull(), where.constData());
                    // Compared apart from the pixels, because the same pixels can be tagged with a
                    // different ratio and would then be shown at another size.
                    QCOMPARE(actual.devicePixelRatio(), expected.devicePixelRatio());
                    QVERIFY2(actual.toImage() == expected.toImage(), where.constData());
                }
                // The target is wider than it is high, 22 by 18 for side 16, so the centring is
                // compared along with the picture.
                QImage painted(side + 6, side + 2, QImage::Format_ARGB32_Premultiplied);
                QImage expected = painted;
                // A new QImage holds uninitialised pixels. Both must be cleared, or leftovers
                // around and beneath the icon would make equal paintings differ.
                painted.fill(Qt::transparent);
                expected.fill(Qt::transparent);
                {
                    // The block ends the painter before its image is compared.
                    QPainter painter(&painted);
                    quick.paint(&painter, painted.rect(), Qt::AlignCenter, mode);
                }
                {
                    QPainter painter(&expected);
                    original.paint(&painter, expected.rect(), Qt::AlignCenter, mode);
                }
                QVERIFY2(painted == expected, where.constData());
            }
        }
        // Asked again after all the painting: reading pictures on demand must not change the sizes
        // the icon reports.
        QCOMPARE(quick.availableSizes(), original.availableSizes());
        QCOMPARE(quick.availableSizes(QIcon::Disabled), original.availableSizes(QIcon::Disabled));
    }

    void unknownPictureIsTheStylesOwn()
    {
        QStyle* style = QApplication::style();
        const QIcon icon = platform::standardIcon(*style, QStyle::SP_TrashIcon);
        // Here too the style's picture is the reference, compared at size 16 in normal mode.
        QCOMPARE(icon.pixmap(16).toImage(), style->standardIcon(QStyle::SP_TrashIcon).pixmap(16).toImage());
    }
};

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
