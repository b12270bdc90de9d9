#include "gui/app/TFAbout.h"
#include "gui/app/TFOfficinaFirmWare.h"

#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace qx::gui;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

namespace
{
const QUrl kHomePage(QStringLiteral(QX_MAKER_URL "/HOME/default.asp?frompg=QX40917"));
}

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void fixedTextsAtTheirPlaces()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        // The box as the main window opens it.
        TFAbout box(prompt, &w);
        TFAbout* about = &box;
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QCOMPARE(about->windowTitle(), QStringLiteral("About..."));
        QCOMPARE(about->size(), QSize(425, 148));

        struct Expected
        {
            const char* name;
            QPoint place;
            QString text;
        };
        const Expected labels[] = {
            {"Label1", {128, 24}, QStringLiteral("Software Atelier ")},
            {"Label2", {128, 39}, QStringLiteral("EtherNet/IP Master / PROFIBUS Slave - Converter")},
            {"Label6", {128, 62}, QStringLiteral("Software Code : ")},
            {"Label9", {240, 62}, QStringLiteral("QX40917")},
            {"Label3", {128, 77}, QStringLiteral("Version :")},
            {"Label10", {240, 77}, QStringLiteral("1.003")},
            {"Label8", {128, 93}, QStringLiteral("Document Code :")},
            {"Label12", {240, 93}, QStringLiteral("QM40917")},
        };
        for (const auto& e : labels) {
            auto* label = about->findChild<QLabel*>(QLatin1String(e.name));
            QVERIFY2(label, e.name);
            QCOMPARE(label->text(), e.text);
            QCOMPARE(label->pos(), e.place);
            // Nothing runs over the window's edge.
            QVERIFY2(label->geometry().right() < about->width(), e.name);
        }
        // The address starts at 316 unless it is too long for the room left there; then it ends
        // at the right margin instead.
        auto* address = about->findChild<QLabel*>(QStringLiteral("Label4"));
        QCOMPARE(address->text(), QStringLiteral("www.trelmo.example"));
        QCOMPARE(address->y(), 131);
        QVERIFY(address->x() <= 316);
        QVERIFY(address->x() == 316 || address->geometry().right() == about->width() - 9);
        QVERIFY(address->geometry().right() < about->width() && address->geometry().bottom() < about->height());
        auto* logo = about->findChild<QLabel*>(QStringLiteral("Image2"));
        QCOMPARE(logo->geometry(), QRect(32, 24, 81, 81));
        QVERIFY(!logo->pixmap().isNull());
        QCOMPARE(about->findChild<QToolButton*>(QStringLiteral("LbButton1"))->geometry(), QRect(32, 115, 81, 22));
        test::screenshot(about, QStringLiteral("TFAbout"));
    }

    void logoAndAddressOpenTheHomePage()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QList<QUrl> opened;
        w.setUrlOpener([&](const QUrl& url) { opened << url; });
        // The box the Information button opens uses the main window's opener.
        test::whenModalShown([&](QWidget* about) {
            QTest::mouseClick(about->findChild<QLabel*>(QStringLiteral("Image2")), Qt::LeftButton);
            QTest::mouseClick(about->findChild<QLabel*>(QStringLiteral("Label4")), Qt::LeftButton);
            QTest::mouseClick(about->findChild<QLabel*>(QStringLiteral("Label1")), Qt::LeftButton);
            QTest::mouseClick(about->findChild<QToolButton*>(QStringLiteral("LbButton1")), Qt::LeftButton);
        });
        QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Btn_Info")), Qt::LeftButton);
        QCOMPARE(opened, (QList<QUrl>{kHomePage, kHomePage}));
    }

    void informationButtonShowsTheBoxAndOkClosesIt()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QString shown;
        int result = -1;
        test::whenModalShown([&](QWidget* modal) {
            shown = modal->objectName();
            connect(static_cast<QDialog*>(modal), &QDialog::finished, this, [&result](int r) { result = r; });
            QTest::mouseClick(modal->findChild<QToolButton*>(QStringLiteral("LbButton1")), Qt::LeftButton);
        });
        QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Btn_Info")), Qt::LeftButton);
        QCOMPARE(shown, QStringLiteral("TFAbout"));
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(!w.findChild<TFAbout*>()); // closed and gone
        QVERIFY(prompt.messages.isEmpty());
    }
};

QTEST_MAIN(TestAbout)
#include "test_TFAbout.moc"
