#pragma once

#include "gui/app/MainWindow.h"
#include "gui/app/OptionsDialog.h"
#include "gui/common/ProgramState.h"

#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

// The options dialog's tests: a program folder's languages and settings, and the dialog driven as
// the user drives it.
namespace qx::gui::test::options
{

inline const QString kDownloadPage = QStringLiteral(QX_MAKER_URL "/Home/download/download.asp#QH40917");

// A program folder with a LANGUAGE folder holding the given language files (name -> contents).
inline void addLanguage(const TestProgramFolder& folder, const QString& name, const QByteArray& contents = "STR0 = x\n")
{
    folder.mkpath(QStringLiteral("LANGUAGE"));
    QVERIFY(test::writeAll(folder.file(QStringLiteral("LANGUAGE/") + name), contents));
}

inline void addFlag(const TestProgramFolder& folder, const QString& name, const QColor& colour)
{
    // A white frame: the colour of the bottom-left pixel is the transparent one.
    QImage image(32, 22, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 2; y < 20; ++y)
        for (int x = 2; x < 30; ++x)
            image.setPixelColor(x, y, y < 11 ? colour : colour.darker(160));
    QVERIFY(image.save(folder.file(QStringLiteral("LANGUAGE/") + name), "BMP"));
}

inline void writeSettings(const TestProgramFolder& folder, bool internet, bool update)
{
    const QByteArray xml = "<Conf_Settings><lastinternet><enable_internet>" + QByteArray(internet ? "1" : "0") +
                           "</enable_internet><enable_update>" + QByteArray(update ? "1" : "0") +
                           "</enable_update></lastinternet></Conf_Settings>";
    QVERIFY(test::writeAll(folder.file(QStringLiteral("Atelier.xml")), xml));
}

template <typename T> inline T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

inline QString text(QWidget* w, const char* name)
{
    return child<QLabel>(w, name)->text();
}

inline void click(QWidget* w, const char* name)
{
    QTest::mouseClick(child<QWidget>(w, name), Qt::LeftButton);
}

// Clicks a check box on its box: a click on the free room right of its text would not toggle it.
inline void clickBox(QWidget* w, const char* name)
{
    auto* box = child<QCheckBox>(w, name);
    QTest::mouseClick(box, Qt::LeftButton, {},
                      QPoint(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 1, box->height() / 2));
}

// Clicks a check box when it is not as wanted.
inline void setBox(QWidget* w, const char* name, bool checked)
{
    if (child<QCheckBox>(w, name)->isChecked() != checked)
        clickBox(w, name);
    QCOMPARE(child<QCheckBox>(w, name)->isChecked(), checked);
}

// Clicks the title of a tab of the options.
inline void showTab(QWidget* w, int index)
{
    QTabBar* bar = child<QTabWidget>(w, "PC_Options")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(child<QTabWidget>(w, "PC_Options")->currentIndex(), index);
}

// The main window's version-check timer, found as any control is, by its name.
inline QTimer* versionTimer(const QWidget& main)
{
    auto* timer = main.findChild<QTimer*>(QStringLiteral("Timer_Update"));
    if (!timer)
        qFatal("no Timer_Update");
    return timer;
}

// Lets the main window's version-check timer run out now, as it does once its interval is over.
inline void runOutNow(QTimer* timer)
{
    timer->start(0);
}

// Clicks the text of a label that is one link.
inline void clickLink(QLabel* label)
{
    QTest::mouseClick(label, Qt::LeftButton, {},
                      QPoint(3 * label->fontMetrics().averageCharWidth(), label->height() / 2));
}

// The names in the visible language slots, in slot order.
inline QStringList visibleSlots(QWidget* dialog)
{
    QStringList names;
    for (int k = 1; k <= 6; ++k) {
        auto* label = child<QLabel>(dialog, QByteArray("L_L" + QByteArray::number(k)).constData());
        if (label->isVisible())
            names << label->text();
    }
    return names;
}

// The options dialog as the main window opens it, with its parts of the state, to be shown
// without the main window's modal loop.
inline std::unique_ptr<OptionsDialog> optionsOf(MainWindow& w, RecordingPrompt& prompt)
{
    ProgramState& s = w.state();
    return std::make_unique<OptionsDialog>(s.texts, s.preferences, s.folders, prompt, &w);
}

// Runs the options dialog from the main window's Options button; `inside` works in the dialog,
// then OK (or Cancel) closes it.
inline void runOptions(MainWindow& w, const std::function<void(QWidget*)>& inside, bool ok)
{
    bool ran = false;
    test::whenModalShown([&](QWidget* modal) {
        ran = true;
        inside(modal);
        click(modal, ok ? "Btn_OK" : "Btn_Cancel");
    });
    click(&w, "Btn_Opz");
    QVERIFY(ran);
}

} // namespace qx::gui::test::options
