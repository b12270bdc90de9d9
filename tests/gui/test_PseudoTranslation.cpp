// Translated layouts: with a language file that makes every text 40 % longer, every visible
// label, button, check box, tab and column title of every window shows its whole text, at the
// normal font size and at 150 %; so it does in English and in every shipped language. In each
// of them no two controls of a window share an access key.
#include "common/Path.h"
#include "eip/EdsImport.h"
#include "gui/app/MainWindow.h"
#include "gui/app/OptionsDialog.h"
#include "gui/common/ProgramState.h"
#include "gui/eip/BrowseNetworkDialog.h"
#include "gui/eip/ConnectionRulesEditor.h"
#include "gui/eip/ConnectionTestPanel.h"
#include "gui/eip/DataSegmentEditor.h"
#include "gui/eip/EdsConnectionChooser.h"
#include "gui/eip/IoAreaBar.h"
#include "gui/eip/IoMapWindow.h"
#include "gui/eip/RulesTableModel.h"

#include "AdapterSimulator.h"

#include "support/LiveNetwork.h"
#include "support/MainWindowDialogs.h"
#include "support/RecordingPrompt.h"
#include "support/RulesEditor.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <map>

using namespace qx::gui;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

namespace
{

// Every entry of the built-in table, 40 % longer (rounded up) with letters a translation might
// bring; blanks at either end are kept.
QByteArray pseudoTranslation()
{
    qx::TextTable table;
    table.defaultTexts();
    QByteArray file = "; every text 40 % longer\n";
    for (int n = 0; n < table.size(); ++n) {
        const QString text = QString::fromStdString(table.text(n));
        if (text.trimmed().isEmpty())
            continue;
        const int extra = static_cast<int>(std::ceil(text.size() * 0.4));
        QString padding;
        for (int i = 0; i < extra; ++i)
            padding += QLatin1Char("wxyzo"[i % 5]);
        // The padding goes before trailing blanks, so that a text that leads into another keeps
        // its gap.
        int end = static_cast<int>(text.size());
        while (end > 0 && text[end - 1] == QLatin1Char(' '))
            --end;
        const QString longer = text.left(end) + padding + text.mid(end);
        file += "STR" + QByteArray::number(n) + " = \xC2\xB6" + longer.toUtf8() + "\xC2\xB6\n";
    }
    return file;
}

// The languages the programs ship (packaging/languages), by name.
QStringList shippedLanguages()
{
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(QX_SHIPPED_LANGUAGES)).entryList({QStringLiteral("*.lng")}))
        names << file.chopped(4);
    return names;
}

// Controls of the window that share an access key: one line per key that more than one of them
// has, hidden ones too (they show in another state of the window). Controls of windows of their
// own (the I/O map over the rules editor) are theirs.
QStringList clashingAccessKeys(QWidget* window)
{
    std::map<QString, QStringList> byKey;
    auto add = [&](const QWidget* w, const QString& text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty())
            byKey[key.toString()] << QStringLiteral("%1 \"%2\"").arg(w->objectName(), text);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window)
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !qobject_cast<QTabBar*>(b->parentWidget()))
            add(b, b->text());
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
            add(l, l->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            add(g, g->title());
        else if (auto* bar = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < bar->count(); ++i)
                add(bar, bar->tabText(i));
    }
    QStringList clashes;
    for (const auto& [key, controls] : byKey)
        if (controls.size() > 1)
            clashes << key + QStringLiteral(": ") + controls.join(QStringLiteral(", "));
    return clashes;
}

bool visibleIn(const QWidget* w, const QWidget* window)
{
    return w->isVisibleTo(window) && w->isVisible();
}

// Where a text is cut in the window: one line per control that does not show its whole text.
QStringList cutTexts(QWidget* window)
{
    QStringList cut;
    auto report = [&](const QWidget* w, const QString& text, int need, int have) {
        cut << QStringLiteral("%1 \"%2\": needs %3, has %4").arg(w->objectName(), text).arg(need).arg(have);
    };
    // Out of its parent: the part outside is not shown.
    auto insideParent = [&](const QWidget* w, const QString& text) {
        const QWidget* p = w->parentWidget();
        if (!p || w->isWindow())
            return;
        const QRect r = w->geometry();
        if (r.right() >= p->width() || r.bottom() >= p->height() || r.left() < 0 || r.top() < 0)
            report(w, text, r.right() + 1, p->width());
    };
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!visibleIn(l, window) || l->text().trimmed().isEmpty() || !l->pixmap().isNull())
            continue;
        if (l->wordWrap()) {
            const int need = l->heightForWidth(l->width());
            if (need > l->height())
                report(l, l->text(), need, l->height());
        } else if (l->sizeHint().width() > l->width() || l->fontMetrics().height() > l->height()) {
            report(l, l->text(), l->sizeHint().width(), l->width());
        }
        insideParent(l, l->text());
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!visibleIn(b, window) || b->text().isEmpty() || qobject_cast<QTabBar*>(b->parentWidget()))
            continue;
        if (b->sizeHint().width() > b->width())
            report(b, b->text(), b->sizeHint().width(), b->width());
        // A larger font needs taller lines as well.
        if (b->fontMetrics().height() > b->height())
            report(b, b->text(), b->fontMetrics().height(), b->height());
        insideParent(b, b->text());
    }
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        if (!visibleIn(c, window))
            continue;
        for (int i = 0; i < c->count(); ++i) {
            // The closed list shows the current item; every item must fit there.
            const int need = c->fontMetrics().horizontalAdvance(c->itemText(i)) +
                             c->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
            if (need > c->width())
                report(c, c->itemText(i), need, c->width());
        }
    }
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        if (!visibleIn(bar, window))
            continue;
        for (int i = 0; i < bar->count(); ++i) {
            const QRect r = bar->tabRect(i);
            const int need = bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + 8;
            if (need > r.width() || r.right() >= bar->width())
                report(bar, bar->tabText(i), need, r.width());
        }
    }
    for (QHeaderView* h : window->findChildren<QHeaderView*>()) {
        if (!visibleIn(h, window) || h->orientation() != Qt::Horizontal || !h->model())
            continue;
        const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const QString title = h->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            const int need = h->fontMetrics().horizontalAdvance(title) + margin;
            if (need > h->sectionSize(c))
                report(h, title, need, h->sectionSize(c));
        }
    }
    // The window's caption in the frame's title bar: in bold, beside the three title buttons.
    {
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int need = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 3 * 24 + 16;
        if (need > window->width())
            report(window, window->windowTitle(), need, window->width());
    }
    // Texts that run into each other: two visible texted controls of one parent that overlap.
    std::vector<QWidget*> texted;
    for (QLabel* l : window->findChildren<QLabel*>())
        if (visibleIn(l, window) && !l->text().trimmed().isEmpty() && l->text() != QLatin1String("."))
            texted.push_back(l);
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (visibleIn(b, window) && !b->text().isEmpty() && !qobject_cast<QTabBar*>(b->parentWidget()))
            texted.push_back(b);
    // (The title band's code label reaches under the description by design: only the room below
    // its 32-pixel letters.)
    auto titleBandPair = [](const QWidget* a, const QWidget* b) {
        return a->objectName().startsWith(QLatin1String("L_SW_")) && b->objectName().startsWith(QLatin1String("L_SW_"));
    };
    // A text that runs under a field is cut as well.
    for (QWidget* field : window->findChildren<QWidget*>())
        if ((qobject_cast<QLineEdit*>(field) || qobject_cast<QComboBox*>(field)) && visibleIn(field, window) &&
            !qobject_cast<QComboBox*>(field->parentWidget()))
            for (QWidget* t : texted)
                if (t->parentWidget() == field->parentWidget() && t->geometry().intersects(field->geometry()))
                    cut << QStringLiteral("%1 runs under %2").arg(t->objectName(), field->objectName());
    for (size_t i = 0; i < texted.size(); ++i)
        for (size_t j = i + 1; j < texted.size(); ++j)
            if (texted[i]->parentWidget() == texted[j]->parentWidget() && !titleBandPair(texted[i], texted[j]) &&
                texted[i]->geometry().intersects(texted[j]->geometry()))
                cut << QStringLiteral("%1 and %2 overlap").arg(texted[i]->objectName(), texted[j]->objectName());
    return cut;
}

// The main window's project labels stay inside their frame, and "Begin" stays left of it.
QStringList outOfTheProjectFrame(QWidget* main)
{
    QStringList out;
    const QRect frame = main->findChild<QWidget*>(QStringLiteral("Shape2"))->geometry();
    for (const char* name : {"L_Name_Conf", "L_Name_Conf_L2"})
        if (!frame.contains(main->findChild<QWidget*>(QLatin1String(name))->geometry()))
            out << QLatin1String(name);
    if (main->findChild<QWidget*>(QStringLiteral("L_Begin"))->geometry().right() >= frame.left())
        out << QStringLiteral("L_Begin");
    return out;
}

const char kLongProject[] = "A project with a rather long name for its frame";

} // namespace

class TestPseudoTranslation : public QObject
{
    Q_OBJECT

    TestProgramFolder m_folder;
    RecordingPrompt m_prompt;
    QFont m_normalFont;
    double m_fontScale = 1.0;
    QString m_language;
    std::unique_ptr<MainWindow> m_main;

    // The pictures of each language and of the larger font have names of their own.
    QString shotName(const QString& shot) const
    {
        const QString larger = m_fontScale == 1.0 ? QString() : QStringLiteral("150");
        if (m_language != QLatin1String("Pseudo"))
            return QStringLiteral("lang-") + m_language + larger + QLatin1Char('-') + shot;
        return QStringLiteral("Pseudo") + larger + QLatin1Char('-') + shot;
    }

    // Fails with every cut text (or clashing access key) of the window named shot.
    void verifyNothingCut(const QString& shot, const QStringList& cut)
    {
        const QString found =
            m_language + QLatin1Char(' ') + shot + QStringLiteral(":\n  ") + cut.join(QStringLiteral("\n  "));
        QVERIFY2(cut.isEmpty(), qPrintable(found));
    }

    // Shows the window, looks at it, keeps a picture of it.
    void check(QWidget* window, const QString& shot)
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        test::screenshot(window, shotName(shot));
        verifyNothingCut(shot, cutTexts(window));
        verifyNothingCut(shot + QStringLiteral(" access keys"), clashingAccessKeys(window));
    }

    void openLongProject()
    {
        ProgramState& s = m_main->state();
        s.project.open(s.folders.layout.projectsFolder(), kLongProject);
        QVERIFY(s.project.projectOpen());
    }

private slots:
    // Every case runs in the longer texts, in English and in every shipped language, each at the
    // normal font size and at 150 %.
    void initTestCase_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("fontScale");
        QTest::newRow("100 %") << QStringLiteral("Pseudo") << 1.0;
        QTest::newRow("150 %") << QStringLiteral("Pseudo") << 1.5;
        QTest::newRow("English") << QStringLiteral("English") << 1.0;
        QTest::newRow("English 150 %") << QStringLiteral("English") << 1.5;
        for (const QString& language : shippedLanguages()) {
            QTest::newRow(qPrintable(language)) << language << 1.0;
            QTest::newRow(qPrintable(language + QStringLiteral(" 150 %"))) << language << 1.5;
        }
    }

    void initTestCase()
    {
        m_normalFont = QApplication::font();
        m_folder.mkpath(QStringLiteral("LANGUAGE"));
        QVERIFY(test::writeAll(m_folder.file(QStringLiteral("LANGUAGE/Pseudo.lng")), pseudoTranslation()));
        // The shipped files and flags, read and written rather than copied: a copy would take the
        // read-only mode of a checkout, and the options dialog does not list read-only files.
        const QDir shipped(QStringLiteral(QX_SHIPPED_LANGUAGES));
        const QStringList files = shipped.entryList({QStringLiteral("*.lng"), QStringLiteral("*.bmp")});
        QVERIFY(!files.isEmpty());
        for (const QString& file : files)
            QVERIFY(test::writeAll(m_folder.file(QStringLiteral("LANGUAGE/") + file),
                                   test::readAll(shipped.filePath(file))));
        m_folder.mkpath(QStringLiteral("PROJECTS/") + QLatin1String(kLongProject) + QStringLiteral("/bin"));
    }

    // Each case starts from a main window made at its font size and in its language, without a
    // project.
    void init()
    {
        QFETCH_GLOBAL(QString, language);
        QFETCH_GLOBAL(double, fontScale);
        m_language = language;
        m_fontScale = fontScale;
        QVERIFY(test::writeAll(m_folder.file(QStringLiteral("Atelier.xml")),
                               "<Conf_Settings><lastlang><language>" + language.toUtf8() +
                                   "</language></lastlang></Conf_Settings>"));
        QFont font = m_normalFont;
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * fontScale);
        else
            font.setPixelSize(qRound(font.pixelSize() * fontScale));
        QApplication::setFont(font);
        m_prompt.clear();
        m_main = std::make_unique<MainWindow>(m_folder.path(), m_prompt);
        // The language was found: its texts are on the screen, not the built-in ones.
        QCOMPARE(QString::fromStdString(m_main->state().preferences.currentLanguage), language);
        if (language == QLatin1String("Pseudo"))
            QVERIFY(m_main->state().texts.textTable.text(15) == "&New Configurationwxyzowxy");
        else if (language != QLatin1String("English"))
            QVERIFY(m_main->state().texts.textTable.text(qx::TextId::StepNewConfiguration) !=
                    qx::defaultEnglishText(qx::TextId::StepNewConfiguration));
    }

    void cleanup() { m_main.reset(); }

    void cleanupTestCase() { QApplication::setFont(m_normalFont); }

    void mainWindowWithoutAndWithAProject()
    {
        check(m_main.get(), QStringLiteral("TFOfficinaFirmWare-NoProject"));
        verifyNothingCut(QStringLiteral("TFOfficinaFirmWare-NoProject frame"), outOfTheProjectFrame(m_main.get()));
        openLongProject();
        // The link to a newer version, as the version check shows it.
        m_main->findChild<QLabel*>(QStringLiteral("LL_Update"))->show();
        m_main->retranslate();
        check(m_main.get(), QStringLiteral("TFOfficinaFirmWare"));
        verifyNothingCut(QStringLiteral("TFOfficinaFirmWare frame"), outOfTheProjectFrame(m_main.get()));
    }

    void everyDialog_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* n : {"TFNew_Project", "TFOpenConf", "TFAbout", "TFParGen", "TFEtherNetIP_Master_Access",
                              "TFBoot", "TFEtherNEtIP_EDS", "TFEtherNetIP_Data_Seg", "TFBrowseNetwork"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }

    void everyDialog()
    {
        QFETCH(QString, name);
        // The project of the main window's picture is open.
        openLongProject();
        const std::unique_ptr<QDialog> d = test::createDialog(*m_main, m_prompt, name);
        check(d.get(), name);
    }

    // The I/O map, opened from the rules editor on a project with three connections, one of them
    // past the end of its area, so that every heading, finding and band shows its text.
    void ioMapOfTheRulesEditor()
    {
        const QString project = QStringLiteral("PROJECTS/") + QLatin1String(kLongProject) + QLatin1Char('/');
        QVERIFY(test::copyProjectFiles("iomap", m_folder.file(project)));
        openLongProject();
        const std::unique_ptr<QDialog> d =
            test::createDialog(*m_main, m_prompt, QStringLiteral("TFEtherNetIP_Master_Access"));
        auto* editor = static_cast<ConnectionRulesEditor*>(d.get());
        editor->show();
        QTest::mouseClick(editor->findChild<QToolButton*>(QStringLiteral("Btn_IoMap")), Qt::LeftButton);
        auto* map = editor->findChild<IoMapWindow*>();
        QVERIFY2(map, qPrintable(m_prompt.errors().join(QLatin1Char('\n'))));
        const qx::IoArea& fromMaster = map->findChild<IoAreaBar*>(QStringLiteral("Bar_FromMaster"))->area();
        QVERIFY(fromMaster.total() > fromMaster.size);
        check(map, QStringLiteral("TFIoMap"));
    }

    // The rules editor with a row left out of the file (its words stand in the title band over
    // the totals), the chooser with the sizes of a real file's connections, and the data
    // segment editor with units and types by name.
    void importedRowsAndRowsLeftOut()
    {
        ProgramState& s = m_main->state();
        const QString project = QStringLiteral("PROJECTS/") + QLatin1String(kLongProject) + QLatin1Char('/');
        const QString eds = QStringLiteral(
            QX_TEST_FIXTURES "/eds/ME-Catalyst__iodd-manager__55514_MVK_ME_FDI6_FDO2_DIO4_IOL2_M12L_5P.eds");
        QVERIFY(test::writeAll(m_folder.file(project + QStringLiteral("EtherNetIP_Master_Rules.xml")),
                               "<EtherNetIP_Master_Access><row Enable=\"Y\" IP_Address=\"10.0.0.1\" Start_Input=\"0\" "
                               "Num_Input=\"4\" Start_Output=\"0\" Num_Output=\"2\" Time_Poll=\"10\"/>"
                               "<row Enable=\"Y\" IP_Address=\"\"/><row Enable=\"Y\" IP_Address=\"10.0.0.3\" "
                               "Num_Input=\"8\"/></EtherNetIP_Master_Access>"));
        openLongProject();
        const std::unique_ptr<QDialog> d =
            test::createDialog(*m_main, m_prompt, QStringLiteral("TFEtherNetIP_Master_Access"));
        auto* editor = static_cast<ConnectionRulesEditor*>(d.get());
        QVERIFY(test::rulesModel(*editor)->cut().has_value());
        check(editor, QStringLiteral("TFEtherNetIP_Master_Access-RowsLeftOut"));

        QStringList cut;
        EdsConnectionChooser chooser(s.texts, m_prompt, editor);
        test::whenModalShown([&](QWidget* w) {
            QApplication::processEvents();
            test::screenshot(w, shotName(QStringLiteral("TFEtherNEtIP_EDS-Sizes")));
            cut = cutTexts(w);
            static_cast<QDialog*>(w)->accept();
        });
        const auto choice = chooser.run(eds.toStdString());
        QVERIFY(choice);
        verifyNothingCut(QStringLiteral("TFEtherNEtIP_EDS-Sizes"), cut);

        test::editedRules(*editor)[3].texts[qx::AttrIpAddress] = "10.0.0.4";
        qx::importConnection(test::editedRules(*editor)[1], choice->eds, choice->eds.connectionList[0],
                             eds.toStdString(), '.');
        QVERIFY(test::editedRules(*editor)[1].config);
        DataSegmentEditor segment(s.texts, m_prompt, editor);
        test::whenModalShown([&](QWidget* w) {
            QApplication::processEvents();
            test::screenshot(w, shotName(QStringLiteral("TFEtherNetIP_Data_Seg-Units")));
            cut = cutTexts(w);
            static_cast<QDialog*>(w)->reject();
        });
        segment.run(*test::editedRules(*editor)[1].config);
        verifyNothingCut(QStringLiteral("TFEtherNetIP_Data_Seg-Units"), cut);
    }

    // The windows of the live network with what they show once they have worked, against an
    // adapter simulator on the loopback: Browse Network after a search, the rules editor with the
    // verdicts of Test Connections, the I/O map's Live view.
    void liveNetworkWindows()
    {
        qx::cip::sim::SimConfig config;
        config.address = "127.0.0.151";
        qx::cip::sim::AdapterSimulator device(config);
        ProgramState& s = m_main->state();
        const QString project = QStringLiteral("PROJECTS/") + QLatin1String(kLongProject);
        QVERIFY(test::writeProject(m_folder.file(project), {test::simulatorRow(QStringLiteral("127.0.0.151")),
                                                            test::simulatorRow(QStringLiteral("127.0.0.151"),
                                                                               {{QStringLiteral("Connection_Point_O_T"),
                                                                                 QStringLiteral("150")}})}));
        openLongProject();

        NetworkAccess network;
        network.port = device.port();
        m_prompt.clear();
        {
            BrowseNetworkDialog browse(s.texts, s.session, network, m_prompt, m_main.get());
            browse.show();
            auto* target = browse.findChild<QLineEdit*>(QStringLiteral("E_Target"));
            target->setText(QStringLiteral("127.0.0.151"));
            QTest::keyClick(target, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(!browse.findChild<QToolButton*>(QStringLiteral("Btn_Stop"))->isEnabled(), 15000);
            QCOMPARE(browse.findChild<QTableView*>(QStringLiteral("LV_Devices"))->model()->rowCount(), 1);
            check(&browse, QStringLiteral("TFBrowseNetwork-Found"));
        }

        const std::unique_ptr<QDialog> d =
            test::createDialog(*m_main, m_prompt, QStringLiteral("TFEtherNetIP_Master_Access"));
        auto* editor = static_cast<ConnectionRulesEditor*>(d.get());
        editor->network().port = device.port();
        editor->show();
        QTest::mouseClick(editor->findChild<QToolButton*>(QStringLiteral("Btn_TestConnections")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!test::testPanel(*editor)->isRunning(), 15000);
        test::rulesGrid(*editor)->setCurrentIndex(test::rulesModel(*editor)->index(1, 2));
        check(editor, QStringLiteral("TFEtherNetIP_Master_Access-Tested"));

        QTest::mouseClick(editor->findChild<QToolButton*>(QStringLiteral("Btn_IoMap")), Qt::LeftButton);
        auto* map = editor->findChild<IoMapWindow*>();
        QVERIFY(map);
        QTest::mouseClick(map->findChild<QToolButton*>(QStringLiteral("Btn_Live")), Qt::LeftButton);
        auto* status = map->findChild<QLabel*>(QStringLiteral("L_LiveStatus"));
        // "Row %1 (%2): receiving, %3 packets" in the language of the case, its arguments anything.
        QStringList pieces;
        for (const QString& piece :
             s.texts.text(qx::TextId::LiveRowReceiving).split(QRegularExpression(QStringLiteral("%[0-9]+"))))
            pieces << QRegularExpression::escape(piece);
        const QRegularExpression receiving(pieces.join(QStringLiteral(".*")));
        QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(receiving), 15000);
        check(map, QStringLiteral("TFIoMap-Live"));
        map->close();
        QVERIFY2(m_prompt.errors().isEmpty(), qPrintable(m_prompt.errors().join(QLatin1Char('\n'))));
    }

    void everyTabOfTheOptions()
    {
        const std::unique_ptr<QDialog> d = test::createDialog(*m_main, m_prompt, QStringLiteral("TFSoftOptions"));
        d->show();
        auto* tabs = d->findChild<QTabWidget*>(QStringLiteral("PC_Options"));
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            check(d.get(), QStringLiteral("TFSoftOptions-%1").arg(i + 1));
        }
        // The flag of every shipped language and of English is on the language tab, page by
        // page, its ground transparent and the flag whole: the opaque pixels fill one rectangle,
        // so no colour of the flag was taken for the ground.
        tabs->setCurrentIndex(0);
        auto* next = d->findChild<QToolButton*>(QStringLiteral("Btn_Next"));
        int shown = 0;
        for (int page = 1; page <= 10; ++page) {
            for (int k = 1; k <= OptionsDialog::kSlots; ++k) {
                auto* flag = d->findChild<QLabel*>(QStringLiteral("I_L%1").arg(k));
                if (!flag->isVisibleTo(d.get()))
                    continue;
                ++shown;
                const QImage picture = flag->pixmap().toImage();
                QCOMPARE(picture.size(), QSize(48, 48));
                QRect opaque;
                int opaquePixels = 0;
                for (int y = 0; y < picture.height(); ++y)
                    for (int x = 0; x < picture.width(); ++x)
                        if (picture.pixelColor(x, y).alpha() == 255) {
                            opaque |= QRect(x, y, 1, 1);
                            ++opaquePixels;
                        }
                QVERIFY2(!opaque.isEmpty() && opaque != picture.rect(), qPrintable(flag->accessibleName()));
                QCOMPARE(opaquePixels, opaque.width() * opaque.height());
            }
            if (!next->isVisibleTo(d.get()))
                break;
            QTest::mouseClick(next, Qt::LeftButton);
        }
        QCOMPARE(shown, static_cast<int>(shippedLanguages().size()) + 1);
        // The answer of a manual check that could not reach the service, the longest one.
        auto* options = static_cast<OptionsDialog*>(d.get());
        options->setVersionQuery([] { return qx::VersionAnswer::Unreachable; });
        tabs->setCurrentIndex(1);
        d->findChild<QCheckBox*>(QStringLiteral("CB_En_Con"))->setChecked(true);
        QTest::mouseClick(d->findChild<QToolButton*>(QStringLiteral("Btn_Check_Update")), Qt::LeftButton);
        QTRY_VERIFY(!options->checkRunning());
        QVERIFY(d->findChild<QLabel*>(QStringLiteral("LL_Check_Update"))->isVisible());
        check(d.get(), QStringLiteral("TFSoftOptions-Unreachable"));
    }
};

QTEST_MAIN(TestPseudoTranslation)
#include "test_PseudoTranslation.moc"
