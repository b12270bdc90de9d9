#include "gui/app/AboutBox.h"
#include "gui/app/MainWindow.h"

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

class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void fixedTextsInTheirOrder()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        // The box as the main window opens it.
        AboutBox box(&w);
        AboutBox* about = &box;
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QCOMPARE(about->windowTitle(), QStringLiteral("About..."));
        QVERIFY(about->width() >= 425 && about->height() >= 148);

        const auto label = [&](const char* name) { return about->findChild<QLabel*>(QLatin1String(name)); };
        const std::pair<const char*, QString> texts[] = {
            {"Label1", QStringLiteral("Software Atelier ")},
            {"Label2", QStringLiteral("EtherNet/IP Master / PROFIBUS Slave - Converter")},
            {"Label6", QStringLiteral("Software Code : ")},
            {"Label9", QStringLiteral("QX40917")},
            {"Label3", QStringLiteral("Version :")},
            {"Label10", QStringLiteral("1.003")},
            {"Label8", QStringLiteral("Document Code :")},
            {"Label12", QStringLiteral("QM40917")},
            {"Label4", QStringLiteral("www.trelmo.example")},
        };
        for (const auto& [name, text] : texts) {
            QLabel* l = label(name);
            QVERIFY2(l, name);
            QCOMPARE(l->text(), text);
            // Whole, and inside the box.
            QVERIFY2(l->width() >= l->sizeHint().width() && l->height() >= l->sizeHint().height(), name);
            QVERIFY2(about->rect().contains(l->geometry()), name);
        }
        // The product's name over its description, over the identity: names left, values right,
        // each value on its name's line, the lines in their order.
        QVERIFY(label("Label1")->geometry().bottom() < label("Label2")->y());
        QVERIFY(label("Label2")->geometry().bottom() < label("Label6")->y());
        const std::pair<const char*, const char*> rows[] = {
            {"Label6", "Label9"}, {"Label3", "Label10"}, {"Label8", "Label12"}};
        int above = -1;
        for (const auto& [name, value] : rows) {
            QCOMPARE(label(name)->x(), label("Label1")->x());
            QCOMPARE(label(value)->x(), label("Label9")->x());
            QVERIFY2(label(name)->geometry().right() < label(value)->x(), name);
            QCOMPARE(label(value)->y(), label(name)->y());
            QVERIFY2(label(name)->y() > above, name);
            above = label(name)->geometry().bottom();
        }
        // The logo at the top left with OK below it; the address at the bottom right.
        auto* logo = label("Image2");
        auto* ok = about->findChild<QToolButton*>(QStringLiteral("LbButton1"));
        QCOMPARE(logo->size(), QSize(81, 81));
        QVERIFY(!logo->pixmap().isNull());
        QVERIFY(logo->geometry().right() < label("Label1")->x());
        QCOMPARE(logo->y(), label("Label1")->y());
        QVERIFY(ok->y() > logo->geometry().bottom());
        QCOMPARE(ok->x(), logo->x());
        QVERIFY(ok->width() >= ok->sizeHint().width());
        auto* address = label("Label4");
        QVERIFY(address->x() > ok->geometry().right());
        QVERIFY(address->y() > label("Label8")->geometry().bottom());
        test::screenshot(about, QStringLiteral("TFAbout"));
    }

    void logoAndAddressOpenTheHomePage()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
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
        MainWindow w(folder.path(), prompt);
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
        QVERIFY(!w.findChild<AboutBox*>()); // closed and gone
        QVERIFY(prompt.messages.isEmpty());
    }
};

QTEST_MAIN(TestAboutBox)
#include "test_AboutBox.moc"
