#include "gui/common/FlatButton.h"

#include <QTest>
#include <QVBoxLayout>

using namespace qx::gui;

namespace
{
const QColor kFace(0xfd, 0xfc, 0xf6);
const QColor kEdge(0xc8, 0xc4, 0xb0);
const QColor kHoverFace(0xe7, 0xd8, 0xd8);
const QColor kHoverEdge(0xa8, 0x98, 0x90);
const QColor kPressedFace(0xd8, 0xc4, 0xc4);
const QColor kFocusEdge(0x70, 0x90, 0xb0);
const QColor kCheckedFace(0xcf, 0xe8, 0xd2);
const QColor kCheckedEdge(0x3a, 0x8a, 0x4a);

// The box as the button shows it: the colour of its left edge half-way down and of its inside
// near the right end (away from the image and the caption).
struct Box
{
    QColor edge;
    QColor face;
};

Box boxOf(FlatButton& button)
{
    const QImage image = button.grab().toImage();
    const int middle = image.height() / 2;
    return {image.pixelColor(0, middle), image.pixelColor(image.width() - FlatButton::kBorder - 2, middle)};
}
} // namespace

class TestFlatButton : public QObject
{
    Q_OBJECT

private slots:
    // Each state shows in the box, the later ones over the earlier: pressed over the pointer, the
    // focus's border over the pointer's, a checked button's colours over all of them.
    void theBoxShowsTheState()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new FlatButton(QStringLiteral("Btn_Live"), QStringLiteral("new"), &window);
        auto* other = new FlatButton(QStringLiteral("Btn_Other"), QString(), &window);
        button->setText(QStringLiteral("&Live"));
        button->setLeastSize(QSize(110, 28));
        layout->addWidget(button);
        layout->addWidget(other);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        other->setFocus();

        const auto expect = [&](const char* state, const QColor& edge, const QColor& face) {
            const Box box = boxOf(*button);
            QVERIFY2(box.edge == edge,
                     qPrintable(QStringLiteral("%1: edge %2").arg(QLatin1String(state), box.edge.name())));
            QVERIFY2(box.face == face,
                     qPrintable(QStringLiteral("%1: face %2").arg(QLatin1String(state), box.face.name())));
        };
        expect("at rest", kEdge, kFace);
        QTest::mouseMove(button, button->rect().center());
        QTRY_VERIFY(button->underMouse());
        expect("under the pointer", kHoverEdge, kHoverFace);
        button->setDown(true);
        expect("pressed", kHoverEdge, kPressedFace);
        button->setDown(false);
        button->setFocus();
        expect("focus under the pointer", kFocusEdge, kHoverFace);
        button->setCheckable(true);
        button->setCheckedColours(kCheckedFace, kCheckedEdge);
        button->setChecked(true);
        expect("checked", kCheckedEdge, kCheckedFace);
        button->setChecked(false);
        QTest::mouseMove(other, other->rect().center());
        QTRY_VERIFY(!button->underMouse());
        expect("focus", kFocusEdge, kFace);
    }

    // The button is as wide as its image and its caption need, never narrower than its least
    // size; a longer caption (another language) makes it wider, and no layout squeezes it.
    void theCaptionAlwaysFits()
    {
        FlatButton button(QStringLiteral("Btn_OK"), QStringLiteral("ok"));
        button.setLeastSize(QSize(110, 28));
        button.setText(QStringLiteral("OK"));
        QCOMPARE(button.sizeHint().width(), 110);
        QVERIFY(button.sizeHint().height() >= 28);
        const QString longCaption = QStringLiteral("Übernehmen und &schließen");
        button.setText(longCaption);
        const int captionWidth = button.fontMetrics().horizontalAdvance(QStringLiteral("Übernehmen und schließen"));
        const int inside = button.sizeHint().width() - 2 * (FlatButton::kBorder + FlatButton::kPaddingX);
        QVERIFY2(inside >= button.iconSize().width() + captionWidth,
                 qPrintable(QStringLiteral("%1 inside for %2").arg(inside).arg(captionWidth)));
        QCOMPARE(button.minimumSizeHint(), button.sizeHint());
        // Measured again for a new caption, not kept from the old one.
        button.setText(QStringLiteral("OK"));
        QCOMPARE(button.sizeHint().width(), 110);
    }

    // A disabled button's caption is grey, and its box stays at rest under the pointer.
    void aDisabledButtonIsGrey()
    {
        FlatButton button(QStringLiteral("Btn_Prm_Gen"), QString());
        button.setText(QStringLiteral("MMMMMMMM"));
        button.setEnabled(false);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseMove(&button, button.rect().center());
        const QImage image = button.grab().toImage();
        bool greyText = false;
        for (int y = 0; y < image.height() && !greyText; ++y)
            for (int x = 0; x < image.width() && !greyText; ++x)
                greyText = image.pixelColor(x, y) == QColor(0xa0, 0xa0, 0xa0);
        QVERIFY(greyText);
        QCOMPARE(boxOf(button).face, kFace);
    }
};

QTEST_MAIN(TestFlatButton)
#include "test_FlatButton.moc"
